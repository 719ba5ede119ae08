#include "flow/editor_play.h"

#include "engine/core/log.h"
#include "editor/proof_service.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "flow/ui_manager.h"
#include "levels/level_builder.h"
#include "levels/level_run.h"

namespace game {

EditorPlay* EditorPlay::active() {
  return engine::World::exists() ? engine::world().findObjectOfType<EditorPlay>() : nullptr;
}

bool EditorPlay::start(const std::string& name, const std::filesystem::path& levelFile, std::string watchScript) {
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
  if (solutionWatcher()) play->watchScript_ = std::move(watchScript);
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

bool EditorPlay::watching() const { return watchStarted_ && solutionWatcher() && solutionWatcher().watching(engine::world()); }

void EditorPlay::update() {
  if (watchScript_.empty()) return;
  engine::World& w = engine::world();
  if (!watchStarted_) {
    // The level is built at the start of the frame that finds its player; the script's frame 0
    // is the next one, as when the solution was recorded.
    if (!w.findWithTag("Player")) return;
    watchStarted_ = true;
    solutionWatcher().watch(w, watchScript_);
    return;
  }
  // Pausing (the level's pause menu, or the older pause control that slows time) ends the
  // playback: the menu and what follows are the player's.
  // The menus' flag is a leftover of the last level until the level's own menu manager has
  // cleared it once.
  if (!UIManager::UIShown) levelMenusClear_ = true;
  const bool paused = (levelMenusClear_ && UIManager::UIShown) || engine::Time::timeScale() < 1.0f;
  if (paused && solutionWatcher().watching(w)) solutionWatcher().stop(w);
}

std::string EditorPlay::finish(std::optional<KeptEdit>* kept) {
  EditorPlay* play = active();
  if (!play) return "";
  std::string name = play->levelName;
  if (kept) *kept = std::move(play->kept);
  engine::World& w = engine::world();
  if (play->watchStarted_ && solutionWatcher()) solutionWatcher().stop(w);
  if (play->previous_) w.setSceneLoader(play->previous_);
  w.destroy(play->object());
  return name;
}

}  // namespace game
