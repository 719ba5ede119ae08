// The rotate-device prompt of a level: when it opens and closes with the device's tilt.
#include "flow_fixture.h"

namespace flow_test {
namespace {

// Loads the "level_ui" prefab as scene 30 and feeds the prompt a tilt through the input frame's
// acceleration. A test calls startHeld first: it fills prompt, which phoneOn and phoneZ read and
// which is null until then. After that, tilt changes the acceleration, and a step lets the prompt
// react.
class RotatePromptTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    scenes[30] = [] { SceneFiles::instantiatePrefab("level_ui"); };
  }
  /// Enters the level with the device held at (x, y).
  void startHeld(float x, float y) {
    // The tilt is set before the scene is entered, because the prompt already judges it on entry.
    tilt(x, y);
    enter(30);
    prompt = &get<UIDetectRotation>("LevelUI/DetectRotation");
  }
  void tilt(float x, float y) { input->frame.acceleration = Vec3(x, y, 0); }
  // False as soon as one picture is off, so a false result does not prove that both are.
  bool phoneOn() { return prompt->rotatePhone->activeSelf() && prompt->backPhone->activeSelf(); }
  float phoneZ() { return prompt->rotatePhone->transform.eulerAngles().z; }
  UIDetectRotation* prompt = nullptr;
};

TEST_F(RotatePromptTest, AnUprightDeviceAtStartShowsNothingAndHidesThePromptAtOnce) {
  startHeld(0, -1);
  EXPECT_FALSE(prompt->needDetection);
  EXPECT_FALSE(prompt->rotatePhone->activeSelf());
  EXPECT_FALSE(prompt->backPhone->activeSelf());
  EXPECT_EQ(stateOf("LevelUI/DetectRotation"), "UIDetectRHide");
}

TEST_F(RotatePromptTest, ADeviceLyingFlatOpensThePromptUntilItIsRaisedUpright) {
  // Capturing starts before the level is entered, since both lines are logged on entry.
  LogCapture log;
  startHeld(0, 0);
  EXPECT_TRUE(prompt->needDetection);
  EXPECT_TRUE(phoneOn());
  EXPECT_TRUE(log.contains("RotationPhone: off"));
  EXPECT_TRUE(log.contains("RotationPhone: on"));
  step(30);
  EXPECT_TRUE(prompt->needDetection);
  // An x of 0.04 lies within the 0.05 limit and a y of -0.6 is past -0.5, so one step ends the
  // detection. The pictures go off later, when the hide has played.
  tilt(0.04f, -0.6f);
  step();
  EXPECT_FALSE(prompt->needDetection);
  EXPECT_EQ(stateOf("LevelUI/DetectRotation"), "UIDetectRHide");
  stepSeconds(0.5f);
  EXPECT_FALSE(phoneOn()) << "the hide ends with the pictures off";
}

TEST_F(RotatePromptTest, ThePhonePictureTurnsWithTheDevice) {
  startHeld(1, 0);
  struct Case {
    float x, y, z;
  };
  // The picture turns in steps of 45 degrees, not by the exact angle: (-0.5, 0.8) lies about 148
  // degrees round from upright, but 135 is expected.
  const Case cases[] = {{1, 0, 270}, {-0.5f, 0.8f, 135}, {0.5f, -0.2f, 315}, {-1, 0.2f, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    tilt(c.x, c.y);
    step();
    EXPECT_NEAR(phoneZ(), c.z, 1e-3f);
  }
}

TEST_F(RotatePromptTest, ADeviceSlightlyOffUprightNeitherOpensNorClosesThePrompt) {
  startHeld(0.1f, -0.9f);
  EXPECT_FALSE(prompt->needDetection);
  EXPECT_FALSE(phoneOn());

  tilt(0.2f, -0.9f);
  step();
  prompt->StartDetection();
  EXPECT_TRUE(prompt->needDetection);
  tilt(0.1f, -0.9f);
  step(10);
  EXPECT_TRUE(prompt->needDetection) << "closes only within 0.05";
  // Both values sit exactly on their limits, so this fails if either comparison becomes strict.
  tilt(-0.05f, -0.5f);
  step();
  EXPECT_FALSE(prompt->needDetection) << "the bounds count";
}

TEST_F(RotatePromptTest, ContinueAndReplayThroughThePromptStartTheFadeAndTestTheTilt) {
  startHeld(0, -1);
  get<Button>("LevelUI/Succeed/MainBackGround/Continue").invokeClick();
  step();
  EXPECT_EQ(BlackPanel::levelToLoad, 31);
  EXPECT_TRUE(BlackPanel::shouldDestroyScene);
  EXPECT_EQ(stateOf("LevelUI/DetectRotation"), "UIDetectRHide");

  // The tilt changes before the click, so that Replay's own test of the tilt sees it.
  tilt(0.5f, -0.5f);
  get<Button>("LevelUI/Fail/MainBackGround/Replay").invokeClick();
  step();
  EXPECT_EQ(BlackPanel::levelToLoad, 30);
  EXPECT_TRUE(prompt->needDetection) << "the tilted device opens the prompt";
}

}  // namespace
}  // namespace flow_test
