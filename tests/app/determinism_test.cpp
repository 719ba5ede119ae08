// The same scene and the same input give the same frames: the state dump after 600 frames hashes
// the same in two runs in one process and in two runs of the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../support/file_text.h"
#include "../support/fresh_game.h"
#include "app/runner.h"
#include "engine/content/resources.h"
#include "engine/content/state_dump.h"
#include "engine/content/scene_file.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"

namespace {
namespace fs = std::filesystem;

constexpr int kScene = 5;  // scenes/determinism.json in the test build list

engine::Json readJson(const fs::path& file) { return engine::Json::parse(qt_test::fileText(file)); }

class DeterminismTest : public qt_test::FreshEngineTest {
protected:
  app::RunOptions options(const std::string& dumpName) const {
    app::RunOptions o;
    o.headless = true;
    o.scene = kScene;
    o.frames = 600;
    o.input = std::string(QT_TEST_DATA_DIR) + "/input/determinism.txt";
    o.content = QT_TEST_DATA_DIR;
    o.dataDir = (dir / "data").string();
    o.dump = (dir / dumpName).string();
    return o;
  }
  uint64_t runInProcess(const std::string& dumpName) {
    EXPECT_EQ(app::runHeadless(options(dumpName), nullptr), 0);
    return engine::hashJson(readJson(dir / dumpName));
  }
  uint64_t runProgram(const std::string& dumpName) {
    const app::RunOptions o = options(dumpName);
    const std::string command = std::string("'") + QT_BINARY + "' --headless --scene " + std::to_string(o.scene) +
                                " --frames 600 --input '" + o.input + "' --content '" + o.content + "' --data-dir '" +
                                o.dataDir + "' --dump '" + o.dump + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return engine::hashJson(readJson(dir / dumpName));
  }
};

}  // namespace

TEST_F(DeterminismTest, SameSceneAndInputGiveTheSameDump) {
  const uint64_t first = runInProcess("a.json");
  EXPECT_EQ(runInProcess("b.json"), first) << "two runs in one process differ";
  EXPECT_EQ(runProgram("c.json"), first) << "a run of the program differs from the in-process run";
  EXPECT_EQ(runProgram("d.json"), first) << "two runs of the program differ";

  // The run really moved things: a dump taken after fewer frames differs.
  app::RunOptions shorter = options("short.json");
  // One frame fewer is the smallest change, so the scene must still be altering the dump at its
  // last frame. This keeps the equalities above from passing on a dump that never varies.
  shorter.frames = 599;
  ASSERT_EQ(app::runHeadless(shorter, nullptr), 0);
  EXPECT_NE(engine::hashJson(readJson(dir / "short.json")), first);
}
