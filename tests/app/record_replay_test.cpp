// Recording a run's input and replaying it: the recorder's script plays back to the very frames
// it saw, and a headless level run, recorded and then replayed from the recording alone, ends
// in the same state with the same report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "../support/file_text.h"
#include "../support/fresh_game.h"
#include "app/runner.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/content/state_dump.h"
#include "engine/input/input_recorder.h"
#include "engine/input/input_script.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"
#include "harness/solution_run.h"
#include "levels/level_run.h"
#include "levels/register_levels.h"

namespace {
namespace fs = std::filesystem;
using namespace engine;

bool sameFrame(const InputFrame& a, const InputFrame& b) {
  if (a.fingers.size() != b.fingers.size()) return false;
  for (size_t i = 0; i < a.fingers.size(); ++i)
    if (a.fingers[i].fingerId != b.fingers[i].fingerId || a.fingers[i].position != b.fingers[i].position) return false;
  return a.acceleration == b.acceleration && a.keys == b.keys && a.buttons == b.buttons && a.axes == b.axes &&
         a.mousePosition == b.mousePosition && a.mouseButtons[0] == b.mouseButtons[0] &&
         a.screenWidth == b.screenWidth && a.screenHeight == b.screenHeight;
}

TEST(InputRecorderTest, TheScriptPlaysBackEveryFrameItSaw) {
  // Frames as a device reports them: keys pressed for one frame and held, a button, analog
  // values that no short decimal writes exactly, a tilt, fingers that come down, move and lift
  // (one lifting in the frame another comes down, which keeps the order of the rest), the
  // mouse, a window resized.
  std::vector<InputFrame> frames;
  InputFrame current;
  auto next = [&](auto change) {
    change(current);
    frames.push_back(current);
  };
  const int horizontal = static_cast<int>(InputAxis::Horizontal), cancel = static_cast<int>(InputButton::Cancel);
  next([](InputFrame&) {});
  next([&](InputFrame& f) {
    f.keys.set(static_cast<size_t>(Key::Space));
    f.axes[horizontal] = 1.0f / 3.0f;
  });
  next([&](InputFrame& f) {
    f.keys.reset(static_cast<size_t>(Key::Space));
    f.keys.set(static_cast<size_t>(Key::Right));
    f.buttons[cancel] = true;
  });
  next([](InputFrame& f) {
    f.acceleration = Vec3(0.7071f, -0.7071f, 0.1f);
    f.fingers = {{0, Vec2(10.5f, 20.25f)}, {1, Vec2(600.0f, 300.0f)}};
  });
  next([](InputFrame& f) {
    f.fingers[0].position = Vec2(11.0f / 7.0f, 22.0f);
    f.mousePosition = Vec2(640.0f, 360.0f);
    f.mouseButtons[0] = true;
  });
  next([](InputFrame& f) { f.fingers = {{1, Vec2(600.0f, 300.0f)}, {2, Vec2(5.0f, 5.0f)}}; });
  next([&](InputFrame& f) {
    f.screenWidth = 1920;
    f.screenHeight = 1080;
    f.axes[horizontal] = -0.0f;
  });
  next([&](InputFrame& f) {
    f.fingers.clear();
    f.mouseButtons[0] = false;
    f.buttons[cancel] = false;
  });
  next([](InputFrame& f) {
    f.keys.reset();
    f.acceleration = Vec3(0.0f, -1.0f, 0.0f);
  });
  for (int i = 0; i < 3; ++i) next([](InputFrame&) {});  // quiet frames at the end

  InputRecorder recorder;
  for (const InputFrame& f : frames) recorder.frame(f);
  InputScript script = InputScript::parse(recorder.script(), "recorded");
  ASSERT_TRUE(script.ok()) << recorder.script();
  EXPECT_EQ(script.endFrame(), static_cast<int64_t>(frames.size())) << "the script lasts the quiet frames at the end";
  ScriptedInputBackend replay(std::move(script));
  for (size_t i = 0; i < frames.size(); ++i) {
    InputFrame got;
    replay.fill(got);
    EXPECT_TRUE(sameFrame(got, frames[i])) << "frame " << i << " differs; script:\n" << recorder.script();
  }
  EXPECT_TRUE(replay.ended());
}

class RecordReplayTest : public qt_test::FreshGameTest {
protected:
  // A headless run with a fresh save, its state dump and report written under `name`. Every
  // run uses the same data folder (the dump names it).
  app::RunOptions options(const std::string& name) const {
    app::RunOptions o;
    o.headless = true;
    o.content = QT_CONTENT_DIR;
    fs::remove_all(dir / "data");
    o.dataDir = (dir / "data").string();
    o.dump = (dir / (name + "-dump.json")).string();
    o.report = (dir / (name + "-report.json")).string();
    return o;
  }
  Json json(const std::string& file) const { return Json::parse(qt_test::fileText(file)); }
};

TEST_F(RecordReplayTest, ALevelRunRecordedAndReplayedEndsTheSame) {
  // Level 1 played by its solution's frame-exact input, recorded on the way.
  const fs::path level = game::levelFilePath(1);
  const game::LevelRunReport solved = game::runSolution(level, game::solutionFilePath(level), dir / "scratch");
  ASSERT_TRUE(solved.passed()) << solved.problem;
  std::ofstream(dir / "solution.txt") << solved.recorded;
  app::RunOptions played = options("played");
  played.level = 1;
  played.seed = 7;
  played.input = (dir / "solution.txt").string();
  played.record = (dir / "recording.txt").string();
  ASSERT_EQ(app::runHeadless(played, nullptr), 0);

  const std::string recording = qt_test::fileText(played.record);
  EXPECT_NE(recording.find("# start level 1\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("# start seed 7\n"), std::string::npos) << recording;

  // The replay names nothing but the recording: the level and the seed come from its header.
  app::RunOptions replayed = options("replayed");
  replayed.replay = played.record;
  ASSERT_EQ(app::runHeadless(replayed, nullptr), 0);
  EXPECT_EQ(hashJson(json(replayed.dump)), hashJson(json(played.dump)));
  EXPECT_EQ(json(replayed.report), json(played.report));
  EXPECT_EQ(json(replayed.report)["frames"], InputScript::parse(solved.recorded, "solution").endFrame());
  EXPECT_EQ(json(replayed.report)["stopReason"], "input ended");

  // The input mattered: the level left alone for as many frames ends elsewhere.
  app::RunOptions idle = options("idle");
  idle.level = 1;
  idle.frames = solved.frames;
  ASSERT_EQ(app::runHeadless(idle, nullptr), 0);
  EXPECT_NE(hashJson(json(idle.dump)), hashJson(json(played.dump)));
}

TEST_F(RecordReplayTest, ABadStartLineStopsTheReplayAndNamesTheLine) {
  struct Case {
    const char* header;
    int exitCode;
  };
  const Case cases[] = {
      {"# start scene 0\n# start seed x\n", 2},   // not a number
      {"# start turbo 1\n", 2},                   // not a start
      {"# start level 91\n", 2},                  // no such level
      {"# start scene 0\n# start seed 3\n", 0},   // good
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "rec.txt") << c.header << "@3\n";
    app::RunOptions o = options("bad");
    o.replay = (dir / "rec.txt").string();
    o.dump.clear();
    EXPECT_EQ(app::runHeadless(o, nullptr), c.exitCode) << c.header;
  }
  EXPECT_EQ(json(options("bad").report)["frames"], 3) << "the good recording plays its frames";
}

}  // namespace
