#include "elements/boss_portal.h"

#include "elements/level_record.h"
#include "elements/star_event.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "flow/cutscene.h"
#include "flow/show_n_hide.h"
#include "flow/ui_succeed.h"
#include "player/character_status.h"
#include "player/death_event.h"

namespace game {

void BossPortal::visitFields(engine::FieldVisitor& v) { engine::field(v, "save", save); }

void BossPortal::start() {
  save = engine::world().findObjectOfType<SaveData>();
  // The final level's closing cutscene comes with the portal when the level scene has none of
  // its own (a level built from a level file holds only the level's elements).
  engine::World& w = engine::world();
  if (w.activeSceneBuildIndex() == kFinalLevelScene && !w.findWithTag("Cutscene") &&
      !engine::SceneFiles::instantiatePrefab(kEndingCutscenePrefab))
    engine::Log::error(std::string("boss portal: no prefab '") + kEndingCutscenePrefab +
                       "' for the closing cutscene");
}

void BossPortal::onTriggerEnter(engine::Collider& other) {
  if (other.object().tag != "Boss" || DeathEvent::deadDead) return;
  CharacterStatus::avoidInput = true;
  CharacterStatus::canMove = false;
  Level* record = currentLevelRecord(save.get(), "boss portal reached");
  if (record && record->star < StarEvent::starCollected) record->star = StarEvent::starCollected;
  engine::World& w = engine::world();
  if (w.activeSceneBuildIndex() == kFinalLevelScene) {
    if (engine::Object* o = w.findWithTag("Cutscene"))
      if (Cutscene* cutscene = o->getComponent<Cutscene>()) cutscene->PlayCutScene(kCutsceneSeconds);
    invoke("HideBoss", kHideBossSeconds);
    invoke("ShowSucceedMenu", kCutsceneSeconds);
  } else {
    ShowSucceedMenu();
  }
  // Saved now, before any of the delayed steps: quitting during the cutscene keeps the result.
  if (SaveData* data = save.get()) writeSaveFile(*data);
}

void BossPortal::HideBoss() {
  if (engine::Object* boss = engine::world().findWithTag("Boss")) boss->setActive(false);
  const std::vector<engine::Object*>& children = object().children();
  for (size_t i = 0; i < children.size() && i < 2; ++i) children[i]->setActive(false);
}

void BossPortal::ShowSucceedMenu() {
  engine::Object* menu = engine::world().findWithTag("UISucceed");
  if (!menu) return;
  if (ShowNHide* panel = menu->getComponent<ShowNHide>()) panel->Show();
  if (UISucceed* succeed = menu->getComponent<UISucceed>()) succeed->DisplayStars();
}

}  // namespace game
