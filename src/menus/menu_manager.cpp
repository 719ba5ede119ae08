#include "menus/menu_manager.h"

#include "editor/level_editor.h"
#include "engine/ui/canvas.h"
#include "flow/editor_play.h"
#include "flow/save_data.h"
#include "menus/menu_config.h"
#include "menus/sound_list.h"
#include "menus/sound_manager.h"

namespace game {

void MenuManager::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "uiMenu", uiMenu);
  engine::field(v, "uiPrivacy", uiPrivacy);
}

void MenuManager::start() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayBGM(SoundList::music_main, true);
  // Back from a level played in the editor: the editor opens again on that level.
  if (EditorPlay::active()) {
    std::optional<KeptEdit> kept;
    const std::string name = EditorPlay::finish(&kept);
    if (uiPrivacy) uiPrivacy->setActive(false);
    if (uiMenu) uiMenu->setActive(false);
    LevelEditor& editor = LevelEditor::ensureOne();
    if (uiMenu) editor.openList(uiMenu->getComponent<engine::CanvasGroup>());
    // The same edit, its undo history with it, when the level is as the play left it.
    if (!kept || !editor.resumeLevel(name, std::move(*kept))) editor.openLevel(name);
    return;
  }
  SaveData* save = engine::world().findObjectOfType<SaveData>();
  // The agreement is not recorded: it shows on every visit until some level is completed.
  if (save && save->GetCompleteLevel() == 0) {
    if (uiPrivacy) uiPrivacy->setActive(true);
    if (uiMenu) uiMenu->setActive(false);
  }
}

void MenuManager::ReceiveMessage(const std::string& ui) {
  // Copied: a receiver may change what `ui` refers to.
  const std::string message = ui;
  object().broadcastMessage(message);
}

void MenuManager::ShowBackground() {
  if (engine::Object* background = object().findChild("Background")) background->sendMessage("Show");
}

void MenuManager::Click_PrivacyPolicy() { MenuConfig::open(MenuConfig::kPrivacyPolicy); }

void MenuManager::Click_UserAgreement() { MenuConfig::open(MenuConfig::kUserAgreement); }

}  // namespace game
