// One frame of a level that holds every level element at once, a few of each
// (tests/data/elements/all_elements.json): the character walking back and forth into the firefly
// trigger, lifts running, fireflies wandering, boxes, wind, sand, ropes, the boss, teleporters,
// the tutorial and the background decoration. One iteration is one whole World::step(), physics
// included. The level is loaded again (outside the timing) every 20 s of play, so that the
// measured frames stay those of a level in play.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/runner.h"
#include "engine/audio/audio_backend.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"
#include "flow/save_data.h"
#include "player/move_panel_manager.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr int kFramesPerLoad = 1200;  // 20 s of play
constexpr int kWalkFrames = 90;       // the character turns round every 1.5 s

void BM_ElementsLevelFrame(benchmark::State& state) {
  app::registerAllTypes();
  Resources::setContentRoot(QT_CONTENT_DIR);
  std::string tmpl = (fs::temp_directory_path() / "qt-elements-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = tmpl;
  DataDir::set(dir);
  Settings::resetShared();
  LogCapture quiet;  // missing pictures and sounds of the bare content folder are not the point
  RecordingAudioBackend::installNew();

  World world;
  game::SaveData::ensureOne();
  const fs::path level = fs::path(QT_TEST_DATA_DIR) / "elements" / "all_elements.json";
  world.setSceneCount(100);
  world.setSceneLoader([level](int, int) { return SceneFiles::loadFile(level); });

  int frame = 0;
  for (auto _ : state) {
    if (frame % kFramesPerLoad == 0) {
      state.PauseTiming();
      world.loadSceneNow(10);
      state.ResumeTiming();
    }
    if (game::MovePanelManager* panels = game::MovePanelManager::Instance())
      panels->moveDir = (frame / kWalkFrames) % 2 ? -1 : 1;
    world.step();
    ++frame;
  }
  state.counters["objects"] = static_cast<double>(world.objectCount());
  state.counters["components"] = static_cast<double>(world.componentCount());
  state.counters["colliders"] = world.system<Physics>().colliderCount();

  DataDir::set({});
  Settings::resetShared();
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_ElementsLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
