#include "app/game_types.h"

#include "app/editor_proof.h"
#include "editor/register_editor.h"
#include "elements/register_elements.h"
#include "flow/register_flow.h"
#include "flow/save_data.h"
#include "levels/register_levels.h"
#include "menus/init_language.h"
#include "menus/notice_banner.h"
#include "menus/read_local_file.h"
#include "engine/platform/device_services.h"
#include "engine/platform/settings.h"
#include "menus/register_menus.h"
#include "player/layer_mask.h"
#include "player/register_player.h"

namespace app {

void registerGameTypes() {
  game::registerGameLayers();
  game::registerPlayerTypes();
  game::registerElementsTypes();
  game::registerFlowTypes();
  game::registerMenusTypes();
  game::registerLevelsTypes();
  game::registerEditorTypes();
}

void startGame() {
  game::SaveData::ensureOne();
  game::NoticeBanner::ensureOne();
  installEditorProofs();
  // The logo scene fixes the language again when the game starts there; a run that starts in
  // another scene (--scene, --level) reads in the same language from its first frame.
  game::ReadLocalFile::_nowLocalType =
      game::InitLanguage::StartLanguage(engine::Settings::shared(), engine::DeviceServices::current().systemLanguage());
}

}  // namespace app
