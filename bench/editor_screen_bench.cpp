// The level editor's screens, drawn offscreen at 1280 x 720 by the software renderer, in a
// session of the game on the menu scene: opening a level (the screens built, the level read
// and checked, its grid made and its first frame drawn), and the frames of a brush stroke (a
// cell painted, the step, the draw list, drawing and present).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/runner.h"
#include "app/software_canvas.h"
#include "editor/level_editor.h"
#include "engine/content/resources.h"
#include "engine/core/world.h"
#include "levels/level_run.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280, kHeight = 720;

class MenuSession {
public:
  MenuSession() {
    dir_ = fs::temp_directory_path() / ("qt-editor-screen-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    app::RunOptions o;
    o.headless = true;
    o.scene = 1;
    o.dataDir = (dir_ / "data").string();
    o.content = QT_CONTENT_DIR;
    int code = 0;
    session_ = app::Session::start(o, nullptr, code);
    if (session_) session_->setScreenSize(kWidth, kHeight);
  }
  ~MenuSession() {
    session_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return session_ != nullptr; }
  void steps(int n) {
    for (int i = 0; i < n; ++i) session_->step();
  }
  void draw() { screen_.draw(); }
  /// The player's level `name`, made from the shipped level `n`.
  void addLevel(const std::string& name, int n) {
    game::LevelEditor::ensureOne().store().write(name, *engine::Resources::readFile(game::levelFilePath(n)));
  }

  /// The player's level "bench", made from the shipped level `n`, open on the editing screen
  /// with its first frame drawn; false (the benchmark skipped) when the menu did not start.
  bool openInEditor(benchmark::State& state, int n) {
    if (!ok()) {
      state.SkipWithError("the menu did not start");
      return false;
    }
    steps(5);
    addLevel("bench", n);
    game::LevelEditor::ensureOne().openLevel("bench");
    steps(1);
    draw();
    return true;
  }

private:
  fs::path dir_;
  std::unique_ptr<app::Session> session_;
  app_test::SoftwareCanvas screen_{kWidth, kHeight};
};

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Opening shipped level n in the editor, from the list to its first frame drawn. The pictures
// of the level's elements have been drawn once before (a second opening, as after the first).
void BM_EditorScreenOpen(benchmark::State& state) {
  MenuSession run;
  if (!run.openInEditor(state, static_cast<int>(state.range(0)))) return;
  for (auto _ : state) {
    game::LevelEditor::ensureOne().openList(nullptr);
    run.steps(1);
    run.draw();
    const Clock::time_point start = Clock::now();
    game::LevelEditor::ensureOne().openLevel("bench");
    run.steps(1);
    run.draw();
    state.SetIterationTime(since(start));
  }
}
BENCHMARK(BM_EditorScreenOpen)->Arg(1)->Arg(86)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// A stroke across the grid: each frame paints one cell (brick and empty in turn) and draws.
void BM_EditorPaintFrame(benchmark::State& state) {
  MenuSession run;
  if (!run.openInEditor(state, 86)) return;
  game::LevelEditor& editor = game::LevelEditor::ensureOne();
  for (int i = 0; i < 2; ++i) {
    run.steps(1);
    run.draw();
  }
  const game::LevelModel* model = editor.model();
  const int w = model->width(0);
  std::vector<double> ms;
  int i = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    editor.Click_Brush((i / (w - 2)) % 2 ? '.' : '#');
    editor.applyAt({0, 1 + i % (w - 2), 1});
    run.steps(1);
    run.draw();
    const double t = since(start);
    state.SetIterationTime(t);
    ms.push_back(t * 1e3);
    ++i;
  }
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  state.counters["p99Ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["maxMs"] = ms.back();
}
BENCHMARK(BM_EditorPaintFrame)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
