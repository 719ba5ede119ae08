#pragma once
// The logo scene's hand-over to the menu, called by the logo animation at its end.
#include "engine/core/world.h"

namespace game {

class SwitchScene : public engine::Component {
public:
  /// Loads scene 1, the menu, replacing the logo scene.
  void LogoSceneToMain();
};

}  // namespace game
