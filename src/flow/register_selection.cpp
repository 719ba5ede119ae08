/*
 * Enters the components of the world and level selection in the engine's type registry by name,
 * along with those of their methods that can be called as named operations.
 */
#include "engine/reflect/reflect.h"
#include "flow/register_flow.h"
#include "flow/ui_level_select.h"
#include "flow/ui_world.h"
#include "flow/world_pick.h"
#include "flow/world_scroll.h"

namespace game {

void registerSelectionTypes() {
  engine::Registry& r = engine::Registry::instance();
  // Each `op` in the chain belongs to the type just added, so UIWorld and UILevelSelect can both
  // have a "BackButton".
  r.add<UIWorld>("UIWorld")
      .op("WorldButton", &UIWorld::WorldButton)
      .op("NeedScroll", &UIWorld::NeedScroll)
      .op("SetStars", &UIWorld::SetStars)
      .op("InitWorld", &UIWorld::InitWorld)
      .op("ShowUIWorld", &UIWorld::ShowUIWorld)
      .op("BackButton", &UIWorld::BackButton)
      .op("ScrollWorld", &UIWorld::ScrollWorld);
  // Registered as a type without operations, as is WorldPick below.
  r.add<WorldScroll>("WorldScroll");
  r.add<UILevelSelect>("UILevelSelect")
      .op("FormLevelButtonClass", &UILevelSelect::FormLevelButtonClass)
      .op("SetLevelButton", &UILevelSelect::SetLevelButton)
      .op("GoToLevel", &UILevelSelect::GoToLevel)
      .op("ShowUILevelSelect", &UILevelSelect::ShowUILevelSelect)
      .op("BackButton", &UILevelSelect::BackButton);
  // Keyboard and gamepad play of the world strip.
  r.add<WorldPick>("WorldPick");
}

}  // namespace game
