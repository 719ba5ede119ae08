// Input: script parsing, the scripted timeline, presses, touch phases and axes.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"

using namespace engine;

namespace {

// Feeds input to the world from scripts or from a backend set by hand, then reads it back through
// the static Input queries. The parser tests need no world: they look at the errors, events and
// end frame of an InputScript. The InputTest cases install a backend in the world's input system
// and call world.step(), which turns the backend's state into the presses, touches and axes of
// that frame. A query therefore shows a change only after the next step.
const std::string kData = std::string(QT_TEST_DATA_DIR) + "/input/";

class InputTest : public ::testing::Test {
protected:
  InputSystem& input() { return world.system<InputSystem>(); }
  // Parses inline text and installs it. A parse error is reported without stopping the test, and
  // the script is moved into the backend, so its errors are read first.
  ScriptedInputBackend& play(std::string_view text) {
    InputScript s = InputScript::parse(text, "test.txt");
    EXPECT_TRUE(s.ok()) << (s.errors().empty() ? "" : s.errors().front());
    return input().install<ScriptedInputBackend>(std::move(s));
  }
  World world;
};

}  // namespace

TEST(InputScriptTest, ReportsEveryBadLineWithFileAndLineAndKeepsTheGoodOnes) {
  LogCapture log;
  const InputScript s = InputScript::load(kData + "bad.txt");
  const std::string file = kData + "bad.txt";
  ASSERT_EQ(s.errors().size(), 4u);
  // rfind with position 0 finds a match only at the start, so this asks for a prefix; the first
  // two messages go on with further text, while the next two are compared whole.
  EXPECT_EQ(s.errors()[0].rfind(file + ":3: unknown command 'jmp'", 0), 0u) << s.errors()[0];
  EXPECT_EQ(s.errors()[1].rfind(file + ":4: unknown key 'rigth'", 0), 0u) << s.errors()[1];
  EXPECT_EQ(s.errors()[2], file + ":6: axis value '2' is outside -1..1");
  EXPECT_EQ(s.errors()[3], file + ":7: frame 5 is before frame 20 reached by the lines above");
  // The errors are both returned in the script and written to the log, so a caller that does not
  // inspect them still leaves a trace.
  EXPECT_TRUE(log.contains(file + ":6:")) << "errors are logged too";
  // hold right (down 0, up 10) and, after the bad line's @20, key space (down 20, up 21).
  ASSERT_EQ(s.events().size(), 4u);
  EXPECT_EQ(s.events()[2].frame, 20);
  EXPECT_EQ(s.events()[2].line, 5);
  // The end frame is one past the last event: the space key goes up in frame 21, so 22 frames are
  // needed to play it.
  EXPECT_EQ(s.endFrame(), 22);

  const InputScript missing = InputScript::load(kData + "no_such_script.txt");
  ASSERT_EQ(missing.errors().size(), 1u);
  EXPECT_NE(missing.errors()[0].find("cannot read"), std::string::npos);
}

TEST(InputScriptTest, MalformedCommandsAreRejectedWithTheReason) {
  LogCapture quiet;
  const struct {
    const char* line;
    const char* problem;
  } cases[] = {
      {"wait", "too few arguments; use: wait <frames>"},
      {"wait 0", "frame count must be at least 1"},
      {"wait 1.5", "frame count '1.5' is not a whole number"},
      {"@-3 key a", "frame '-3' is not a whole number"},
      {"@12x", "frame '12x' is not a whole number"},
      {"key", "too few arguments"},
      {"key a b", "too many arguments"},
      {"hold button Jump 3", "unknown button 'Jump'"},
      {"release button", "too few arguments"},
      {"axis Sideways 1", "unknown axis 'Sideways'"},
      {"tilt up", "tilt direction 'up' is not right, left or upright"},
      {"touch 1 press 3 4", "touch action 'press'"},
      {"touch 1 down 3", "too few arguments"},
      {"touch 100 up", "finger id '100'"},
      {"tap 1", "use: tap or tap <x> <y>"},
      {"accel 0 nope", "acceleration 'nope' is not a number"},
      {"accel nan 0", "acceleration 'nan' is not a number"},
      {"drag 0 0 10 10", "too few arguments"},
      {"mouse left", "use: mouse <x> <y>"},
      {"click 1 2 3", "use: click or click <x> <y>"},
      {"screen 0 100", "width '0' is outside"},
      {"screen 100.5 100", "whole pixels"},
  };
  for (const auto& c : cases) {
    const InputScript s = InputScript::parse(c.line, "t.txt");
    ASSERT_EQ(s.errors().size(), 1u) << c.line;
    EXPECT_EQ(s.errors()[0].rfind("t.txt:1: ", 0), 0u) << s.errors()[0];
    EXPECT_NE(s.errors()[0].find(c.problem), std::string::npos) << c.line << " gave: " << s.errors()[0];
    EXPECT_TRUE(s.events().empty()) << c.line;
  }
}

TEST(InputScriptTest, TheTimelineLastsToItsLastEventOrItsFinalWait) {
  const struct {
    const char* text;
    int64_t frames;
  } cases[] = {
      {"", 0},
      {"# only a comment\n\n", 0},
      {"wait 60", 60},
      {"@120 tilt right", 121},
      {"hold right 30", 31},          // released at frame 30
      {"hold right", 1},              // held to the end
      {"key space\nwait 1", 2},
      {"drag 0 0 40 0 4", 6},         // down at 0, moves at 1 to 4, up at 5
      {"@10\nwait 5  # trailing", 15},
      {"@10 hold left 5\n@12 wait 1", 16},
  };
  for (const auto& c : cases) {
    const InputScript s = InputScript::parse(c.text, "t.txt");
    EXPECT_TRUE(s.ok()) << c.text;
    // The result is the larger of two ends: one past the last event, and the frame the waits
    // reach. In the last case the left key goes up at 15, giving 16, while the wait reaches 13, so
    // 16 stands. A hold does not move the current frame, which is why @12 may follow it.
    EXPECT_EQ(s.endFrame(), c.frames) << c.text;
  }
}

TEST_F(InputTest, AScriptedTimelineDrivesInputAndPressesCountOnce) {
  InputScript script = InputScript::load(kData + "walk_and_jump.txt");
  ASSERT_TRUE(script.ok());
  // The script is moved into the backend, so ok() is checked before this line and only the backend
  // is asked about the end.
  auto& backend = input().install<ScriptedInputBackend>(std::move(script));
  std::vector<int64_t> rightDown, rightUp, jumps, submits;
  int rightHeld = 0;
  std::vector<Touch> touchAt45, touchAt46, touchAt47;
  int64_t frame = 0;
  // The counter is raised after the queries, so its value during the body is the script frame just
  // applied: the first step plays frame 0.
  for (; !backend.ended(); ++frame) {
    world.step();
    if (Input::getKeyDown(Key::Right)) rightDown.push_back(frame);
    if (Input::getKeyUp("right")) rightUp.push_back(frame);
    // Counts frames with the key down. Pressed in frame 0 and released in 30, it is held in frames
    // 0 to 29, which makes 30.
    rightHeld += Input::getKey(Key::Right);
    if (Input::getKeyDown("space")) jumps.push_back(frame);
    if (Input::getButtonDown("Submit")) submits.push_back(frame);
    if (frame == 0) {
      EXPECT_EQ(Input::getAxisRaw("Horizontal"), 1.0f);
      EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.05f) << "key axes ramp up";
    }
    if (frame == 39 || frame == 40) {
      EXPECT_EQ(Input::acceleration(), frame == 39 ? Vec3(0, -1, 0) : Vec3(1, 0, 0));
    }
    // The lists are kept for checking after the loop, because each step replaces the current
    // touches.
    if (frame == 45) touchAt45 = Input::touches();
    if (frame == 46) touchAt46 = Input::touches();
    if (frame == 47) touchAt47 = Input::touches();
    if (frame == 48) {
      EXPECT_EQ(Input::touchCount(), 0);
    }
  }
  EXPECT_EQ(frame, 57);
  EXPECT_EQ(rightDown, std::vector<int64_t>{0});
  EXPECT_EQ(rightUp, std::vector<int64_t>{30});
  EXPECT_EQ(rightHeld, 30);
  EXPECT_EQ(jumps, std::vector<int64_t>{10});
  EXPECT_EQ(submits, (std::vector<int64_t>{10, 47})) << "space also submits; then the scripted button";

  ASSERT_EQ(touchAt45.size(), 1u);
  EXPECT_EQ(touchAt45[0].fingerId, 1);
  EXPECT_EQ(touchAt45[0].phase, TouchPhase::Began);
  EXPECT_EQ(touchAt45[0].position, Vec2(100, 200));
  ASSERT_EQ(touchAt46.size(), 1u);
  EXPECT_EQ(touchAt46[0].phase, TouchPhase::Moved);
  EXPECT_EQ(touchAt46[0].deltaPosition, Vec2(30, 0));
  ASSERT_EQ(touchAt47.size(), 1u);
  EXPECT_EQ(touchAt47[0].phase, TouchPhase::Ended) << "a lifted finger is listed once more, at its last position";
  EXPECT_EQ(touchAt47[0].position, Vec2(130, 200));
}

TEST_F(InputTest, TiltTurnsTheDeviceAQuarterTurnFromWhereItIs) {
  play("tilt right\nwait 1\ntilt right\nwait 1\ntilt right\nwait 1\ntilt right\nwait 1\n"
       "tilt left\nwait 1\naccel 0.5 0.25\nwait 1\ntilt right\nwait 1\ntilt upright");
  // A right tilt maps (x, y) to (-y, x) and a left tilt to (y, -x). From the upright (0, -1) the
  // first right tilt gives (1, 0), and from (0.5, 0.25) it gives (-0.25, 0.5). The comparison is
  // exact, so a turn must not bring in rounding.
  const Vec3 expected[] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0.5f, 0.25f, 0}, {-0.25f, 0.5f, 0}, {0, -1, 0}};
  for (const Vec3& e : expected) {
    world.step();
    EXPECT_EQ(Input::acceleration(), e) << "frame " << Time::frameCount() - 1;
  }
}

TEST_F(InputTest, KeyAxesAreSmoothedWhileAnalogAxesPassThrough) {
  auto& m = input().install<ManualInputBackend>();
  m.setKey(Key::Right, true);
  for (int i = 0; i < 3; ++i) world.step();
  // The key axis moves by 0.05 a frame, so three frames give 0.15.
  EXPECT_FLOAT_EQ(Input::getAxis(InputAxis::Horizontal), 0.15f);
  m.setKey(Key::Right, false);
  m.setKey(Key::A, true);
  world.step();
  // Without the jump to zero, one step back from 0.15 would leave 0.10 and the player would keep
  // going the wrong way for some frames.
  EXPECT_FLOAT_EQ(Input::getAxis(InputAxis::Horizontal), -0.05f) << "reversing jumps through zero";
  EXPECT_EQ(Input::getAxisRaw(InputAxis::Horizontal), -1.0f);
  m.setKey(Key::A, false);
  world.step();
  EXPECT_FLOAT_EQ(Input::getAxis(InputAxis::Horizontal), 0.0f) << "released keys fall back";
  // An analog value is taken as it is: 0.01 is neither ramped nor cut off as too small.
  m.setAxis(InputAxis::Remote, 0.01f);
  m.setAxis(InputAxis::Vertical, -0.4f);
  m.setKey(Key::W, true);
  world.step();
  EXPECT_FLOAT_EQ(Input::getAxis("Remote"), 0.01f);
  EXPECT_EQ(Input::getAxisRaw("Vertical"), 1.0f) << "the larger magnitude wins";
}

TEST_F(InputTest, ResetInputAxesClearsTheFrameAndHeldKeysDoNotPressAgain) {
  auto& m = input().install<ManualInputBackend>();
  m.setKey(Key::Return, true);
  world.step();
  ASSERT_TRUE(Input::getButtonDown(InputButton::Submit));
  // This clears what the current frame reports, not the key held in the backend. The next step
  // shows the key as held again, but not as newly pressed, so one physical press cannot submit
  // twice.
  Input::resetInputAxes();
  EXPECT_FALSE(Input::getButtonDown(InputButton::Submit));
  EXPECT_FALSE(Input::getKey(Key::Return));
  EXPECT_FALSE(Input::anyKey());
  world.step();
  EXPECT_TRUE(Input::getKey(Key::Return));
  EXPECT_FALSE(Input::getKeyDown(Key::Return));
  EXPECT_FALSE(Input::anyKeyDown());
}

TEST_F(InputTest, NamedButtonsFollowTheirKeysAndTheBackend) {
  auto& m = input().install<ManualInputBackend>();
  m.setButton(InputButton::Remote, true);
  world.step();
  EXPECT_TRUE(Input::getButtonDown("Remote"));
  EXPECT_TRUE(Input::anyKeyDown()) << "a remote or gamepad button is a key press";
  EXPECT_FALSE(Input::getButton("Keyboard"));
  m.setButton(InputButton::Remote, false);
  m.setKey(Key::Escape, true);
  world.step();
  EXPECT_TRUE(Input::getButtonDown("Cancel"));
  EXPECT_TRUE(Input::getButton("Keyboard")) << "any key counts as keyboard use";
  EXPECT_TRUE(Input::getButtonUp("Remote"));
  m.setKey(Key::Escape, false);
  // Escape is released in the same frame, which leaves the mouse button as the only press: it
  // counts for anyKeyDown but not as keyboard use.
  m.setMouse(Vec2(5, 5), true);
  world.step();
  EXPECT_TRUE(Input::anyKeyDown());
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  EXPECT_FALSE(Input::getButton("Keyboard"));

  LogCapture log;
  EXPECT_FALSE(Input::getButton("Jump"));
  EXPECT_FALSE(Input::getButton("Jump"));
  EXPECT_FALSE(Input::getKeyDown("nokey"));
  // Three failed lookups give two lines, as the second "Jump" is silent. The whole text is
  // compared, so an extra warning would fail the test too.
  EXPECT_EQ(log.text(), "warning: Input: no button named 'Jump'\nwarning: Input: no key named 'nokey'\n")
      << "unknown names are logged, once each";
}
