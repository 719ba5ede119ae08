/*
 * Leaves the logo scene through a single world scene load.
 */
#include "flow/switch_scene.h"

#include "levels/scene_layout.h"

namespace game {

void SwitchScene::LogoSceneToMain() { engine::world().loadScene(layout::kMenuScene); }

}  // namespace game
