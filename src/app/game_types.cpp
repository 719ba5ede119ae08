#include "app/game_types.h"

#include "elements/register_elements.h"
#include "flow/register_flow.h"
#include "flow/save_data.h"
#include "levels/register_levels.h"
#include "menus/register_menus.h"
#include "player/register_player.h"

namespace app {

void registerGameTypes() {
  game::registerPlayerTypes();
  game::registerElementsTypes();
  game::registerFlowTypes();
  game::registerMenusTypes();
  game::registerLevelsTypes();
}

void startGame() { game::SaveData::ensureOne(); }

}  // namespace app
