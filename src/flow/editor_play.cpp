#include "flow/editor_play.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "levels/level_builder.h"
#include "levels/level_run.h"

namespace game {

EditorPlay* EditorPlay::active() {
  return engine::World::exists() ? engine::world().findObjectOfType<EditorPlay>() : nullptr;
}

bool EditorPlay::start(const std::string& name, const std::filesystem::path& levelFile) {
  LevelParse parsed = loadLevelFile(levelFile);
  if (!parsed.ok()) {
    for (const LevelProblem& p : parsed.problems) engine::Log::error(p.text(parsed.level.file));
    return false;
  }
  engine::World& w = engine::world();
  finish();
  engine::Object& holder = w.createObject("EditorPlay");
  w.keepAlive(holder);
  auto* play = holder.addComponent<EditorPlay>();
  play->levelName = name;
  play->previous_ = w.sceneLoader();
  const int buildIndex = layout::sceneOfRecord(parsed.level.record());
  // The file is read again at each load, so a replay plays the level as saved.
  engine::SceneLoader previous = play->previous_;
  w.setSceneLoader([previous, buildIndex, levelFile](int index, int handle) {
    if (index == buildIndex) return loadLevelScene(levelFile);
    return previous ? previous(index, handle) : false;
  });
  // The level's menus leave it through the fade panel, which comes from the menu scene.
  if (engine::Object* panel = w.findWithTag("BlackPanel")) w.keepAlive(*panel);
  requestLevelLoad(buildIndex);
  return true;
}

std::string EditorPlay::finish() {
  EditorPlay* play = active();
  if (!play) return "";
  std::string name = play->levelName;
  engine::World& w = engine::world();
  if (play->previous_) w.setSceneLoader(play->previous_);
  w.destroy(play->object());
  return name;
}

}  // namespace game
