// Levels: building a level scene from its file (each world-1 level; the median across them is
// the figure), and verifying all fifteen world-1 solutions headless.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "app/runner.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/world.h"
#include "levels/level_builder.h"
#include "harness/solution_run.h"
#include "levels/level_run.h"

namespace {

void BM_BuildLevelScene(benchmark::State& state) {
  app::registerAllTypes();
  engine::Resources::setContentRoot(QT_CONTENT_DIR);
  const std::filesystem::path file = game::levelFilePath(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<engine::World>();
    state.ResumeTiming();
    // Reading and checking the file, then building every object of the scene.
    const bool built = game::loadLevelScene(file);
    state.PauseTiming();
    if (!built) state.SkipWithError("the level did not build");
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildLevelScene)->DenseRange(1, 15)->Unit(benchmark::kMillisecond);

void BM_VerifyWorld1(benchmark::State& state) {
  app::registerAllTypes();
  engine::Resources::setContentRoot(QT_CONTENT_DIR);
  std::vector<int> levels;
  for (int n = 1; n <= 15; ++n) levels.push_back(n);
  const auto scratch = std::filesystem::temp_directory_path() / ("qt-levels-bench-" + std::to_string(::getpid()));
  for (auto _ : state) {
    std::ostringstream out;
    if (game::verifyLevels(levels, scratch, out) != 0) state.SkipWithError(out.str().c_str());
  }
}
BENCHMARK(BM_VerifyWorld1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
