#pragma once
// The fail menu's panel. Once it is fully shown it frees the player-input block and starts its
// background animation, once per load of the level.
#include "engine/core/world.h"

namespace game {

class UIFail : public engine::Component {
public:
  /// The background animation has been started; never cleared, the scene load resets it.
  bool changeMenu = false;

  void visitFields(engine::FieldVisitor& v) override;

protected:
  void update() override;
};

}  // namespace game
