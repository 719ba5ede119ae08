#pragma once
// The fail-menu call of the floating character, for its death animation to call by name.
#include "engine/core/world.h"

namespace game {

class FloatDeath : public engine::Component {
public:
  /// Shows the fail menu (the object tagged "UIFail"); floating levels always have one.
  void ShowUIFail();
};

}  // namespace game
