/*
 * Turns the end of a fade into scene loads and records which level was entered. startFade plays
 * the animation, and ToLevelOrMain then chooses by the active scene: in the menu the target comes
 * from the numbers in UILevelSelect, from the intro scene on it comes from the static fields,
 * which must be set by then. In each group of loads the first one replaces the scene and those
 * passing true add to it, so their order matters.
 */
#include "flow/black_panel.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "flow/editor_play.h"
#include "flow/io_helper.h"
#include "flow/save_data.h"
#include "flow/ui_level_select.h"
#include "menus/ui_main.h"
#include "player/character_movement.h"

namespace game {

void BlackPanel::visitFields(engine::FieldVisitor& v) { engine::field(v, "save", save); }

engine::Object& BlackPanel::holder() {
  engine::Object* parent = object().parent();
  return parent ? *parent : object();
}

void BlackPanel::start() {
  engine::world().keepAlive(holder());
  save = engine::world().findObjectOfType<SaveData>();
}

void BlackPanel::selectRecord(int record) {
  SaveData* data = save.get();
  // With no save data, or while a level is played from the editor, the records and the save file
  // stay as they are.
  if (!data || EditorPlay::active()) return;
  const int count = static_cast<int>(data->levels.size());
  if (record < 0 || record >= count) {
    // Indexing by it would write outside the records; the load still goes ahead.
    engine::Log::warning("fade panel: no level record " + std::to_string(record) + " to select; the save file is not changed");
    return;
  }
  // Clearing comes before setting, so entering the same level again leaves its flag true. The old
  // selectLevel is range-checked because it too is used as an index.
  if (data->selectLevel >= 0 && data->selectLevel < count) data->levels[data->selectLevel].select = false;
  data->levels[record].select = true;
  data->selectLevel = record;
  IOHelper::SetData(data->filename, data->levels);
}

void BlackPanel::ToLevelOrMain() {
  engine::World& w = engine::world();
  const int b = w.activeSceneBuildIndex();
  const int n = w.sceneCount();
  if (b == layout::kMenuScene) {
    const int world = UILevelSelect::_worldNo;
    const int level = UILevelSelect::_levelNo;
    if (engine::Object* scene = w.findWithTag("Scene")) w.destroy(*scene);
    // Levels count from 1, worlds and records from 0: world 0, level 3 is record 2. This runs
    // before the branch below, so the first level is marked even when the intro is loaded in its
    // place.
    selectRecord(world * SaveData::kLevelsPerWorld + level - 1);
    if (world == 0 && level == 1) {
      // The intro cutscene loads the first level itself when it ends.
      w.loadScene(UIMain::LevelSelctNo);
      return;
    }
    w.loadScene(UIMain::LevelSelctNo + world * SaveData::kLevelsPerWorld + level);
    w.loadScene(layout::sharedScene(n), true);
    w.loadScene(layout::artSceneOfWorld(world, n), true);
    return;
  }
  if (b < layout::kIntroScene) return;  // the logo scene starts no fade
  if (!shouldDestroyScene) {
    // Has to precede the load, which would otherwise remove the background along with the old
    // scene.
    if (engine::Object* scene = w.findWithTag("Scene")) w.keepAlive(*scene);
    w.loadScene(levelToLoad);
    w.loadScene(layout::sharedScene(n), true);
    return;
  }
  w.loadScene(levelToLoad);
  // A target below the intro scene gets no record and no added scenes. The panel is removed after
  // a delay instead, by a call whose string must match the method's name.
  if (levelToLoad >= layout::kIntroScene) {
    selectRecord(layout::recordOfScene(levelToLoad));
    w.loadScene(layout::sharedScene(n), true);
    w.loadScene(artSceneToLoad, true);
  } else {
    invoke("BlackPanelDisappear", kDisappearDelay);
  }
}

void BlackPanel::CanNotMove() {}

void BlackPanel::CanMove() {
  if (engine::world().activeSceneBuildIndex() < layout::kFirstLevelScene) return;
  engine::Input::resetInputAxes();
  CharacterMovement::moveDirection = engine::Vec2(0.0f);
}

void BlackPanel::BlackPanelDisappear() {
  engine::World& w = engine::world();
  // While no level is completed the menu scene shows the agreement alone (MenuManager::start):
  // the level selection opened over it would take clicks and keys beside the agreement's own.
  SaveData* save = w.findObjectOfType<SaveData>();
  // Without a SaveData object this is false, and both messages are sent.
  const bool agreementShown = save && save->GetCompleteLevel() == 0;
  if (!agreementShown) {
    if (engine::Object* levels = w.findWithTag("UILevelSelect")) levels->broadcastMessage("Show");
    if (engine::Object* menu = w.findWithTag("UIMenu")) menu->broadcastMessage("Hide");
  }
  w.destroy(holder());
}

bool startFade() {
  engine::Object* panel = engine::world().findWithTag("BlackPanel");
  // A panel without an Animator counts as no panel: nothing plays, so no animation calls
  // ToLevelOrMain.
  engine::Animator* animator = panel ? panel->getComponent<engine::Animator>() : nullptr;
  if (!animator) return false;
  animator->Play("BlackPanelShow");
  return true;
}

void BlackPanel::resetClassState() {
  levelToLoad = 0;
  artSceneToLoad = 0;
  shouldDestroyScene = false;
}

void BlackPanel::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "levelToLoad", levelToLoad);
  engine::field(v, "artSceneToLoad", artSceneToLoad);
  engine::field(v, "shouldDestroyScene", shouldDestroyScene);
}

}  // namespace game
