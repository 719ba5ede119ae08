// The in-level menus: pause, fail and success, and the fade targets of their buttons.
#include "flow_fixture.h"

namespace flow_test {
namespace {

// Drives the level_ui prefab's menus through the frame loop and checks what a player would see.
// Each test starts in scene 20, built from that prefab, then changes panel alphas, sends Show and
// Hide or calls button methods, and steps frames before reading the result. A panel's CanvasGroup
// alpha is the main signal: the menu flag, a waiting pause and the background animations follow
// from it. The rest of the state is class-level (CharacterStatus::avoidInput, UIManager::UIShown,
// the BlackPanel targets), so tests set the values they depend on themselves.
class LevelMenusTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    // The builder has to be registered before enter(20), since it creates the LevelUI object that
    // the lookup of ui needs.
    scenes[20] = [] { SceneFiles::instantiatePrefab("level_ui"); };
    enter(20);
    ui = &get<UIManager>("LevelUI");
  }
  CanvasGroup& group(const std::string& panel) { return get<CanvasGroup>("LevelUI/" + panel); }
  UIManager* ui = nullptr;
};

TEST_F(LevelMenusTest, ThePauseMenuOpensInTheLayoutAndTurnOfTheGravityDirectionOnAScreenThatTurns) {
  struct Case {
    bool screenTurns;
    int direction;
    const char* panel;
    const char* other;
    float z;
  };
  // A phone's screen turns with the device; a desktop's stays upright whatever the level does.
  const Case cases[] = {{true, 0, "PauseV", "Pause", 0}, {true, 1, "Pause", "PauseV", 180},
                        {true, 2, "PauseV", "Pause", 180}, {true, 3, "Pause", "PauseV", 0},
                        {false, 0, "Pause", "PauseV", 0},  {false, 1, "Pause", "PauseV", 0},
                        {false, 2, "Pause", "PauseV", 0},  {false, 3, "Pause", "PauseV", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screenTurns ? "a phone" : "a desktop") + ", direction " + std::to_string(c.direction));
    input->frame.screenTurnsWithDevice = c.screenTurns;
    // Both layouts are hidden and a frame is stepped before each case, because a menu left open by
    // the case before would hold the new pause back.
    at("LevelUI/Pause").sendMessage("Hide");
    at("LevelUI/PauseV").sendMessage("Hide");
    step();
    GravityCtrl::gravityDirection = c.direction;
    // The click only leaves a request in clickPause. The next step opens the panel and clears the
    // request, so alpha is still 0 right after the call.
    ui->Click_Pause();
    EXPECT_EQ(group(c.panel).alpha, 0) << "shown at the next frame step";
    step();
    EXPECT_EQ(group(c.panel).alpha, 1);
    EXPECT_TRUE(group(c.panel).interactable);
    EXPECT_EQ(group(c.other).alpha, 0);
    EXPECT_NEAR(at("LevelUI/" + std::string(c.panel)).transform.eulerAngles().z, c.z, 1e-3f);
    EXPECT_FALSE(ui->clickPause);
    step();
    EXPECT_TRUE(UIManager::UIShown);
  }
}

TEST_F(LevelMenusTest, APauseAskedForWhileAnotherMenuShowsWaitsUntilTheScreenIsClear) {
  // Half faded is enough to count as shown: the flag goes up and the pause is held although the
  // menu is not yet opaque.
  group("Fail").alpha = 0.5f;  // fading in
  ui->Click_Pause();
  step(30);
  EXPECT_EQ(group("Pause").alpha, 0);
  EXPECT_TRUE(UIManager::UIShown);
  EXPECT_TRUE(ui->clickPause);
  at("LevelUI/Fail").sendMessage("Hide");
  step();
  EXPECT_EQ(group("Pause").alpha, 1);
}

TEST_F(LevelMenusTest, TheMenuFlagHoldsItsValueDuringTheInputBlockAndAnOpeningCutscene) {
  group("Succeed").alpha = 1;
  step();
  EXPECT_TRUE(UIManager::UIShown);
  CharacterStatus::avoidInput = true;
  // With the success menu gone, only the input block can keep the flag up and the pause waiting
  // during the next three steps.
  group("Succeed").alpha = 0;
  ui->Click_Pause();
  step(3);
  EXPECT_TRUE(UIManager::UIShown) << "kept during the input block";
  EXPECT_EQ(group("Pause").alpha, 0);
  CharacterStatus::avoidInput = false;

  Object& scene = world.createObject("Opening");
  world.beginBuild();
  // playOnStart is set before activateNew, so the cutscene has it when it starts.
  scene.addComponent<Cutscene>()->playOnStart = true;
  world.endBuild();
  world.activateNew(scene);
  ui->cutscene = scene;
  // The block is lifted so that the active cutscene alone accounts for the flag staying up.
  CharacterStatus::avoidInput = false;
  step();
  CharacterStatus::avoidInput = false;  // the cutscene blocks input when it starts
  step(2);
  EXPECT_TRUE(UIManager::UIShown) << "kept while an opening cutscene is active";
  // Deactivating the object is enough, though ui still refers to it. The pause asked for before
  // the cutscene has survived and opens in the same step that lowers the flag.
  scene.setActive(false);
  step();
  EXPECT_FALSE(UIManager::UIShown);
  EXPECT_EQ(group("Pause").alpha, 1) << "the waiting pause opens";
}

TEST_F(LevelMenusTest, ContinueReplayAndHomeSetTheFadeTargetsByTheWorldTables) {
  struct Case {
    int scene;
    int continueArt, replayArt;  // offsets from N
  };
  // The thresholds lie at LevelSelctNo + 15, + 30, + 45, + 60, + 75.
  const Case cases[] = {{3, 6, 6},   {16, 6, 6},  {17, 5, 6},  {18, 5, 5},  {31, 5, 5}, {32, 6, 5},
                        {33, 6, 6},  {46, 6, 6},  {47, 4, 6},  {48, 4, 4},  {61, 4, 4}, {62, 3, 4},
                        {63, 3, 3},  {76, 3, 3},  {77, 2, 3},  {78, 2, 2},  {91, 2, 2}};
  // Continue takes the art of the scene after this one, Replay that of the scene itself, so they
  // part at a world's last level. Scene 17 continues to 18 and gets N - 5, while its replay stays
  // at N - 6; from 18 on both give N - 5.
  for (const Case& c : cases) {
    SCOPED_TRACE("scene " + std::to_string(c.scene));
    EXPECT_EQ(UIManager::continueArtScene(c.scene, kScenes), kScenes - c.continueArt);
    EXPECT_EQ(UIManager::replayArtScene(c.scene, kScenes), kScenes - c.replayArt);
  }

  scenes.erase(20);
  enter(17);  // world 0, level 15
  // The button methods need no menu panels, so a UIManager on an object of its own will do.
  Object& manager = world.createObject("Manager");
  world.beginBuild();
  UIManager& m = *manager.addComponent<UIManager>();
  world.endBuild();
  world.activateNew(manager);
  m.ContinueButton();
  EXPECT_TRUE(BlackPanel::shouldDestroyScene);
  EXPECT_EQ(BlackPanel::levelToLoad, 18);
  EXPECT_EQ(BlackPanel::artSceneToLoad, kScenes - 5);
  m.ReplayButton();
  EXPECT_EQ(BlackPanel::levelToLoad, 17);
  EXPECT_EQ(BlackPanel::artSceneToLoad, kScenes - 6);
  m.HomeButton();
  EXPECT_EQ(BlackPanel::levelToLoad, 1);
  EXPECT_EQ(BlackPanel::artSceneToLoad, kScenes - 6) << "Home keeps the art target";

  enter(92);
  Object& last = world.createObject("Manager");
  world.beginBuild();
  last.addComponent<UIManager>();
  world.endBuild();
  world.activateNew(last);
  // 55 is a marker: it must still be there afterwards, which shows that Continue from the last
  // level leaves the art target alone.
  BlackPanel::artSceneToLoad = 55;
  BlackPanel::shouldDestroyScene = false;
  last.sendMessage("ContinueButton");
  EXPECT_EQ(BlackPanel::levelToLoad, 0) << "after the last level: the logo scene";
  EXPECT_TRUE(BlackPanel::shouldDestroyScene);
  EXPECT_EQ(BlackPanel::artSceneToLoad, 55);
}

TEST_F(LevelMenusTest, ThePauseBackgroundReplaysOnEachOpeningButNotWhileThePanelIsStillFading) {
  const std::string back = "LevelUI/Pause/MainBackGround";
  // 0.99 is just short of fully shown; the background waits for an alpha of 1.
  group("Pause").alpha = 0.99f;
  step(2);
  EXPECT_EQ(stateOf(back), "Default");
  group("Pause").alpha = 1;
  step();
  EXPECT_EQ(stateOf(back), "Show");
  EXPECT_TRUE(get<UIPause>("LevelUI/Pause").changeMenu);
  get<Button>(back + "/Resume").invokeClick();
  EXPECT_EQ(group("Pause").alpha, 0);
  EXPECT_FALSE(group("Pause").interactable);
  EXPECT_EQ(stateOf(back), "Default");
  // This step lets the menu flag drop after Resume, so that the next click is not held back.
  step();
  ui->Click_Pause();
  step(2);
  EXPECT_EQ(stateOf(back), "Show") << "played again for the new opening";
}

TEST_F(LevelMenusTest, TheFailMenuFreesTheInputAndPlaysItsBackgroundOncePerLoad) {
  const std::string back = "LevelUI/Fail/MainBackGround";
  CharacterStatus::avoidInput = true;
  at("LevelUI/Fail").sendMessage("Show");
  step();
  EXPECT_FALSE(CharacterStatus::avoidInput);
  EXPECT_EQ(stateOf(back), "Show");
  // The background is put back by hand, so a second play would show as "Show" after the menu
  // reopens.
  get<Animator>(back).Play("Default");
  at("LevelUI/Fail").sendMessage("Hide");
  step();
  at("LevelUI/Fail").sendMessage("Show");
  step(2);
  EXPECT_EQ(stateOf(back), "Default") << "the latch is never cleared";
}

TEST_F(LevelMenusTest, TheSuccessMenuShowsTheStarsOfTheCounterOnceFullyShown) {
  struct Case {
    // The counter runs one ahead of the stars: 1 gives SucceedStar0 and 4 gives SucceedStar3.
    // Values outside 1 to 4 leave the animator in Waiting.
    int counter;
    bool starLeft;  // a star not taken (one not revealed yet) lies in the level
    const char* state;
  };
  const Case cases[] = {{1, true, "SucceedStar0"},  {1, false, "SucceedStar0"}, {2, false, "SucceedStar1"},
                        {3, false, "SucceedStar2"}, {4, false, "SucceedStar3"}, {0, false, "Waiting"},
                        {5, false, "Waiting"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("counter " + std::to_string(c.counter) + (c.starLeft ? ", a star left" : ""));
    // Reloading gives each case a menu that has not played yet; objects are then looked up by path
    // again.
    world.loadSceneNow(20);
    if (c.starLeft) {
      Object& star = world.createObject("Star");
      star.addComponent<StarEvent>();
      // An inactive star must still count as one lying in the level.
      star.setActive(false);
    }
    step();
    StarEvent::starCollected = c.counter;
    CharacterStatus::avoidInput = true;
    group("Succeed").alpha = 0.99f;
    step();
    EXPECT_TRUE(CharacterStatus::avoidInput) << "not yet fully shown";
    at("LevelUI/Succeed").sendMessage("Show");
    step();
    EXPECT_FALSE(CharacterStatus::avoidInput);
    EXPECT_EQ(stateOf("LevelUI/Succeed"), c.state);
    EXPECT_EQ(stateOf("LevelUI/Succeed/MainBackGround"), "Show");
    // A level with no star at all shows no star pictures.
    Object* stars = at("LevelUI/Succeed/MainBackGround").findChild("Stars");
    ASSERT_NE(stars, nullptr);
    // Counter 1 shows the pictures only if a star is left. Counter 5 shows them too, although its
    // animator stays in Waiting.
    EXPECT_EQ(stars->activeSelf(), c.starLeft || c.counter > 1);
  }
}

TEST_F(LevelMenusTest, TheOldTapToPauseOpensOnATapOfItsColliderAndTogglesOnEscape) {
  Object& menu = world.createObject("PauseMenu");
  // This menu is only the template: Pause makes its own copy, and the copy is what opens and
  // closes.
  menu.setActive(false);
  Object& camera = world.createObject("Main Camera");
  camera.tag = "MainCamera";
  camera.transform.localPosition = Vec3(0, 0, -10);
  Object& button = world.createObject("PauseButton");
  Object& far = world.createObject("Elsewhere");
  far.transform.localPosition = Vec3(4, 0, 0);
  world.beginBuild();
  // Half the view's height is 4.5 units, so 9 units fill 720 pixels at 80 pixels a unit. The
  // button at the origin lies at pixel (640, 360).
  camera.addComponent<Camera>()->orthographicSize = 4.5f;
  button.addComponent<BoxCollider>();
  far.addComponent<BoxCollider>();
  GravityCtrl& gravity = *button.addComponent<GravityCtrl>();
  gravity.levelRotationEnabled = false;
  Pause& pause = *button.addComponent<Pause>();
  pause.pauseMenu = menu;
  world.endBuild();
  world.activateNew(camera);
  world.activateNew(button);
  world.activateNew(far);
  step();
  Object* copy = pause.pauseMenuInstance.get();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, &menu);

  const Vec2 onFar(640 + 4 * 80, 360);  // 16 units across 1280 pixels
  input->setFinger(0, onFar);
  step();
  input->liftFinger(0);
  step(2);
  EXPECT_FALSE(copy->activeSelf()) << "a tap on another collider";
  input->setFinger(0, Vec2(640, 360));
  step(3);
  EXPECT_FALSE(copy->activeSelf()) << "opens on the release, not while held";
  input->liftFinger(0);
  step();
  EXPECT_TRUE(copy->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), Pause::kPausedTimeScale);
  // Opening the menu also switches off the gravity control, and closing it must switch it on
  // again.
  EXPECT_FALSE(gravity.enabled());

  input->setKey(Key::Escape, true);
  step();
  // The key is released for a frame so that the next Escape is a new press.
  input->setKey(Key::Escape, false);
  step();
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(gravity.enabled());
  input->setKey(Key::Escape, true);
  step();
  EXPECT_TRUE(copy->activeSelf()) << "Escape also opens it";
}

}  // namespace
}  // namespace flow_test
