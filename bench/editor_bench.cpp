// The level editor's model: opening a level (read, checked, its problems placed on cells), one
// brush stroke's cell with the checker run again as the editor does after every change, and
// proving a world-1 level with the proof's own bounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "app/runner.h"
#include "editor/level_model.h"
#include "engine/content/resources.h"
#include "harness/level_proof.h"
#include "levels/level_run.h"

namespace {

std::string levelText(int n) {
  engine::Resources::setContentRoot(QT_CONTENT_DIR);
  return *engine::Resources::readFile(game::levelFilePath(n));
}

void BM_EditorOpenLevel(benchmark::State& state) {
  const std::string text = levelText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    game::LevelModel m = game::LevelModel::fromText(text);
    benchmark::DoNotOptimize(m.problems());
  }
}
BENCHMARK(BM_EditorOpenLevel)->Arg(1)->Arg(86)->Unit(benchmark::kMicrosecond);

void BM_EditorPaintCell(benchmark::State& state) {
  game::LevelModel m = game::LevelModel::fromText(levelText(86));
  int i = 0;
  for (auto _ : state) {
    const game::CellRef c{0, 1 + i % 3, 1};
    m.paint(c, (i++ & 1) ? '#' : '.');
    benchmark::DoNotOptimize(m.problems());
  }
}
BENCHMARK(BM_EditorPaintCell)->Unit(benchmark::kMicrosecond);

void BM_ProveWorld1Level(benchmark::State& state) {
  app::registerAllTypes();
  const std::string text = levelText(static_cast<int>(state.range(0)));
  const auto scratch = std::filesystem::temp_directory_path() / ("qt-editor-bench-" + std::to_string(::getpid()));
  for (auto _ : state) {
    game::LevelProver prover(text, scratch);
    // The longest wait between two updates of the progress, as a progress bar sees it.
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double longest = 0;
    for (int runs = 0; !prover.done(); std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
      const auto now = Clock::now();
      if (prover.runs() != runs) {
        runs = prover.runs();
        last = now;
      }
      longest = std::max(longest, std::chrono::duration<double>(now - last).count());
    }
    const game::Proof proof = prover.wait();
    state.counters["runs"] = proof.runs;
    state.counters["longestUpdateGapMs"] = longest * 1000;
    state.counters["allStars"] = proof.verdict == game::ProofVerdict::AllStars;
  }
  std::filesystem::remove_all(scratch);
}
BENCHMARK(BM_ProveWorld1Level)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
