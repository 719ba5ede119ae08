// The intro and ending cutscenes: input blocked while they play, skipping, the loads they start.
#include "flow_fixture.h"

namespace flow_test {
namespace {

class CutsceneTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    // The two scenes these tests enter get content: the intro file at 2 and the ending prefab
    // alone at 92. The scenes the intro goes on to load have no builder and come up empty.
    scenes[2] = [] { SceneFiles::loadFile(fs::path(QT_CONTENT_DIR) / "scenes" / "intro.json"); };
    scenes[92] = [] { SceneFiles::instantiatePrefab("ending_cutscene"); };
  }
  void press(Key key) {
    input->setKey(key, true);
    step();
    // The release is only set here and reaches the game with the next step, so a press lasts one
    // frame.
    input->setKey(key, false);
  }
  void pressCancel() { press(Key::Escape); }
  Cutscene& intro() { return *world.findObjectOfType<Cutscene>(); }
  // Skip can be inactive, so it is looked up through its parent rather than by a path, which has
  // to lead to an active object.
  bool skipShown() { return at("Intro").findChild("Skip")->activeSelf(); }
};

TEST_F(CutsceneTest, TheIntroPlaysOnStartBlocksInputAndLoadsTheFirstLevelWhenItEnds) {
  enter(2);
  Cutscene& c = intro();
  EXPECT_TRUE(CharacterStatus::avoidInput);
  EXPECT_TRUE(get<Animator>("Intro").GetBool("play"));
  EXPECT_FALSE(skipShown());
  // Taken from the loaded scene, so the checks stay about 0.1 s before and after the end if the
  // file sets another wait.
  const float wait = c.waitTime;
  ASSERT_GT(wait, 1.0f);
  stepSeconds(wait - 0.1f);
  EXPECT_TRUE(loads.empty());
  stepSeconds(0.2f);
  EXPECT_EQ(loaded(), (std::vector<int>{3, 99, 94}));
  EXPECT_FALSE(CharacterStatus::avoidInput);
}

TEST_F(CutsceneTest, CancelEndsTheIntroOnlyAfterTheFirstTenthsOfTheSkipWindow) {
  enter(2);
  press(Key::A);
  EXPECT_TRUE(skipShown());
  EXPECT_TRUE(intro().pressSkip);
  stepSeconds(0.1f);
  pressCancel();  // 0.1 s into the window: too early
  stepSeconds(1);
  EXPECT_TRUE(loads.empty());
  EXPECT_EQ(world.activeSceneBuildIndex(), 2);

  enter(2);
  press(Key::A);
  stepSeconds(0.5f);
  pressCancel();
  EXPECT_FALSE(intro().pressSkip);
  // Counted from the frame that handled Cancel, 15 frames make 0.25 s and 6 more make 0.35 s, on
  // either side of the 0.3 s delay.
  stepSeconds(0.25f);
  EXPECT_TRUE(loads.empty()) << "ends 0.3 s after the skip";
  stepSeconds(0.1f);
  EXPECT_EQ(loaded(), (std::vector<int>{3, 99, 94}));
  loads.clear();
  stepSeconds(10);
  EXPECT_TRUE(loads.empty()) << "the end of the wait was cancelled";
}

TEST_F(CutsceneTest, TheSkipWindowClosesAfterThreeSecondsAndAHeldFingerReopensIt) {
  enter(2);
  press(Key::A);
  stepSeconds(2.9f);
  EXPECT_TRUE(skipShown());
  stepSeconds(0.2f);
  EXPECT_FALSE(skipShown());
  EXPECT_FALSE(intro().pressSkip);
  EXPECT_EQ(intro().pressedTime, 0);

  input->setFinger(0, Vec2(100, 100));
  step();
  EXPECT_TRUE(skipShown());
  stepSeconds(3.1f);
  EXPECT_TRUE(skipShown()) << "closed and opened again by the finger still down";
  input->liftFinger(0);
}

TEST_F(CutsceneTest, TheSkipControlEndsTheIntro) {
  enter(2);
  press(Key::A);
  get<Button>("Intro/Skip").invokeClick();
  stepSeconds(0.35f);
  EXPECT_EQ(loaded(), (std::vector<int>{3, 99, 94}));
}

TEST_F(CutsceneTest, TheEndingCannotBeSkippedAndEndsWithoutALoad) {
  enter(92);
  Cutscene& ending = get<Cutscene>("EndingCutscene");
  EXPECT_FALSE(CharacterStatus::avoidInput) << "the ending waits for the boss portal";
  ending.PlayCutScene(9.5f);
  EXPECT_TRUE(CharacterStatus::avoidInput);
  // A round takes 1 + 30 + 1 = 32 frames, so five take 160, about 2.7 s. The 7 s below bring the
  // total to 580 frames, about 9.7 s, just past the 9.5 s given to PlayCutScene.
  for (int i = 0; i < 5; ++i) {
    press(Key::A);
    step(30);
    pressCancel();
  }
  EXPECT_FALSE(ending.pressSkip);
  EXPECT_TRUE(ending.object().activeSelf());
  stepSeconds(7.0f);
  EXPECT_FALSE(ending.object().activeSelf());
  EXPECT_FALSE(CharacterStatus::avoidInput);
  EXPECT_TRUE(loads.empty());
}

}  // namespace
}  // namespace flow_test
