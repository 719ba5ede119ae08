#pragma once
// Keeps its object (the root it belongs to) alive across scene loads, from when it is created.
#include "engine/core/world.h"

namespace game {

class DontDestroy : public engine::Component {
protected:
  void awake() override;
};

}  // namespace game
