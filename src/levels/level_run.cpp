/*
 * Turns level numbers and level files into scenes the world can load. Checking a level and
 * installing one both parse the file first, and a file with problems is logged and refused.
 * Starting a level only queues scene loads, which go through the loader the world then holds.
 */
#include "levels/level_run.h"

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "levels/level_builder.h"

namespace game {

namespace fs = std::filesystem;

fs::path levelFilePath(int n) { return engine::Resources::contentRoot() / layout::levelFileName(n); }

bool levelAvailable(int n) {
  if (n < 1 || n > layout::kLevelCount) return false;
  const LevelParse parsed = loadLevelFile(levelFilePath(n));
  for (const LevelProblem& p : parsed.problems) engine::Log::once(engine::Log::Level::Error, p.text(parsed.level.file));
  return parsed.ok();
}

int installLevelFile(const engine::BuildList& build, const fs::path& levelFile) {
  LevelParse parsed = loadLevelFile(levelFile);
  if (!parsed.ok()) {
    for (const LevelProblem& p : parsed.problems) engine::Log::error(p.text(parsed.level.file));
    return -1;
  }
  // The header, not the file name, picks the scene replaced: record 0 gives build index 3, record
  // 17 gives 20.
  const int buildIndex = layout::sceneOfRecord(parsed.level.record());
  // Must come first, because the loader set below replaces the one this installs.
  engine::SceneFiles::install(build);
  // The other scenes load as the build list names them; the level file is read again at each
  // load, so that a designer's edit shows at the next replay.
  engine::world().setSceneLoader([build, buildIndex, levelFile](int index, int) {
    if (index == buildIndex) return loadLevelScene(levelFile);
    const std::string rel = build.scene(index);
    auto file = rel.empty() ? std::nullopt : engine::Resources::contentFile(rel);
    if (!file) {
      engine::Log::error("scene load: no scene file for build index " + std::to_string(index) + " (\"" + rel + "\")");
      return false;
    }
    return file->extension() == ".lvl" ? loadLevelScene(*file) : engine::SceneFiles::loadFile(*file);
  });
  return buildIndex;
}

// With 100 scenes, index 20 is level 18 in world 1, so scenes 99 and 95 are added. The level goes
// first because its load replaces everything.
void requestLevelLoad(int buildIndex) {
  engine::World& w = engine::world();
  const int n = w.sceneCount();
  w.loadScene(buildIndex);
  w.loadScene(layout::sharedScene(n), true);
  w.loadScene(layout::artSceneOfLevelScene(buildIndex, n), true);
}

}  // namespace game
