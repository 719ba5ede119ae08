// Levels played from level files with input scripts, the whole game around them (the shared
// scene with its menus, the art scene), as a player meets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/runner.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "flow/ui_manager.h"
#include "levels/level_run.h"
#include "levels/register_levels.h"
#include "player/gravity_ctrl.h"

using game::GravityCtrl;

namespace app_test {
namespace {

namespace fs = std::filesystem;
using namespace engine;

const fs::path kData = QT_TEST_DATA_DIR;

class LevelPlayTest : public ::testing::Test {
protected:
  void SetUp() override {
    app::registerAllTypes();
    game::registerLevelsTypes();
    game::resetProgramState();
    dir_ = fs::temp_directory_path() / ("qt-level-play-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override {
    session_.reset();
    game::resetProgramState();
    fs::remove_all(dir_);
  }

  /// Plays `level` (under tests/data/levels) with `script` (under tests/data/play) to the end of
  /// the script, calling `each` after every frame.
  void play(const std::string& level, const std::string& script, const std::function<void(World&)>& each) {
    app::RunOptions o;
    o.headless = true;
    o.dataDir = (dir_ / "data").string();
    o.content = QT_CONTENT_DIR;
    o.levelFile = (kData / "levels" / level).string();
    o.input = (kData / "play" / script).string();
    int exitCode = 0;
    session_ = app::Session::start(o, nullptr, exitCode);
    ASSERT_TRUE(session_) << exitCode;
    while (session_->step()) each(session_->world());
  }

  static bool menuFullyShown(World& w, const char* tag) {
    const Object* o = w.findWithTag(tag);
    const CanvasGroup* g = o ? o->getComponent<CanvasGroup>() : nullptr;
    return g && g->alpha == 1;
  }

  fs::path dir_;
  std::unique_ptr<app::Session> session_;
};

TEST_F(LevelPlayTest, ATiltedDeviceDoesNotTurnTheLevelBehindTheFailMenu) {
  for (const char* level : {"spike_walk", "fall_death"}) {
    SCOPED_TRACE(level);
    int shownFrames = 0, turnedFrames = 0;
    play(std::string(level) + ".lvl", level == std::string("spike_walk") ? "spike_tilted.txt" : "fall_tilted.txt",
         [&](World& w) {
           if (menuFullyShown(w, "UIFail")) ++shownFrames;
           if (GravityCtrl::gravityDirection != 3) ++turnedFrames;
         });
    EXPECT_GT(shownFrames, 100) << "the fail menu comes up and stays";
    EXPECT_EQ(turnedFrames, 0);
    session_.reset();
    game::resetProgramState();
  }
}

}  // namespace
}  // namespace app_test
