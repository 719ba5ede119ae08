// Frames of the shipped game's levels, drawn offscreen at 1280 x 720 by the software renderer:
// a level of every world with its art scene, upright, turned a quarter, dark (world 6), during
// turns and during a death with the "Level failed" panel that follows. The game runs as the
// program runs it (a session with its input script); a step between frames moves what moves
// (the grass, the parallax), and only the drawing is timed: draw list, drawing and present.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/runner.h"
#include "app/software_canvas.h"
#include "levels/level_run.h"
#include "support/played_level.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280, kHeight = 720;

class PlayedLevel {
public:
  /// `rasterCache`: the folder that keeps SVG rasters between runs, as the data folder's does
  /// for the program (none: every picture is rasterised).
  PlayedLevel(int level, const std::string& script, const std::filesystem::path& rasterCache = {})
      : run_("level-frame-bench", level, script, kWidth, kHeight) {
    screen_.renderer->setRasterCache(rasterCache);
  }
  bool ok() const { return run_.session != nullptr; }
  void steps(int n) { run_.steps(n); }
  /// Draws the frame as the window does; its time in seconds.
  double draw() {
    const Clock::time_point start = Clock::now();
    screen_.draw();
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

private:
  qt_test::PlayedLevel run_;
  app_test::SoftwareCanvas screen_{kWidth, kHeight};
};

// Frames of `level` after `settle` steps of `script`, one step between frames. The time is
// each frame's; the counters give the 99th percentile and the slowest frame in milliseconds.
void levelFrames(benchmark::State& state, int level, const std::string& script, int settle) {
  PlayedLevel run(level, script);
  if (!run.ok()) {
    state.SkipWithError("the level did not start");
    return;
  }
  run.steps(settle);
  // The level's first frames: what they prepare is in the first-frame rows.
  for (int i = 0; i < 3; ++i) {
    run.steps(1);
    run.draw();
  }
  std::vector<double> ms;
  for (auto _ : state) {
    run.steps(1);
    const double t = run.draw();
    state.SetIterationTime(t);
    ms.push_back(t * 1e3);
  }
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  state.counters["p99Ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["maxMs"] = ms.back();
}

// Level numbers: 15 a world; world 6 is the night.
void BM_LevelFrame(benchmark::State& state) { levelFrames(state, static_cast<int>(state.range(0)), "", 60); }
BENCHMARK(BM_LevelFrame)->Arg(1)->Arg(20)->Arg(35)->Arg(50)->Arg(65)->Arg(80)->Arg(86)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LevelFrameTurned(benchmark::State& state) { levelFrames(state, static_cast<int>(state.range(0)), "@5 tilt right", 60); }
BENCHMARK(BM_LevelFrameTurned)->Arg(1)->Arg(86)->UseManualTime()->Unit(benchmark::kMillisecond);

// A quarter turn every 20 frames, right and back: the frames of turns, 240 of them.
void BM_LevelFrameDuringTurns(benchmark::State& state) {
  std::string script = "@30";
  for (int i = 0; i < 14; ++i) script += std::string(i % 2 ? " tilt left" : " tilt right") + "\nwait 20\n";
  levelFrames(state, static_cast<int>(state.range(0)), script, 25);
}
BENCHMARK(BM_LevelFrameDuringTurns)->Arg(1)->Arg(86)->Iterations(240)->UseManualTime()->Unit(benchmark::kMillisecond);

// Level 1-05: the character jumps onto the brick and walks off it onto the spike; the 140
// frames from the fall through the death to the "Level failed" panel standing.
void BM_LevelFrameDuringDeath(benchmark::State& state) {
  levelFrames(state, 5, "@30 hold right 120\n@40 key space", 110);
}
BENCHMARK(BM_LevelFrameDuringDeath)->Iterations(140)->UseManualTime()->Unit(benchmark::kMillisecond);

// From the level's start to its first drawn frame: building the level, its first steps and
// the first frame with everything it prepares, its rasters read from the raster cache that an
// earlier run filled (every start of the game but its very first).
double firstFrame(int level, const std::filesystem::path& rasterCache) {
  const Clock::time_point start = Clock::now();
  PlayedLevel run(level, "", rasterCache);
  run.steps(2);  // the load is applied at the next step
  run.draw();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_LevelFirstFrame(benchmark::State& state) {
  const std::filesystem::path cache = std::filesystem::temp_directory_path() / ("qt-bench-rasters-" + std::to_string(::getpid()));
  firstFrame(static_cast<int>(state.range(0)), cache);  // the earlier run
  for (auto _ : state) state.SetIterationTime(firstFrame(static_cast<int>(state.range(0)), cache));
  std::error_code ec;
  std::filesystem::remove_all(cache, ec);
}
BENCHMARK(BM_LevelFirstFrame)->Arg(1)->Arg(86)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same on the game's very first start: an empty raster cache, every picture rasterised.
void BM_LevelFirstFrameUncached(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(firstFrame(static_cast<int>(state.range(0)), {}));
}
BENCHMARK(BM_LevelFirstFrameUncached)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
