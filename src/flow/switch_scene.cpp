/*
 * Passes control from the logo scene to scene 1.
 */
#include "flow/switch_scene.h"

namespace game {

void SwitchScene::LogoSceneToMain() { engine::world().loadScene(1); }

}  // namespace game
