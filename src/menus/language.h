#pragma once
// Notes a Chinese desktop language (with no script or region given) in the log at start.
#include "engine/core/world.h"

namespace game {

class Language : public engine::Component {
protected:
  void start() override;
};

}  // namespace game
