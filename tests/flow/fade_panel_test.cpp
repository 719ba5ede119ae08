// Scene loading and the fade panel: which scenes a load asks for, the level record it selects
// and what the panel covers while it loads.
#include "flow_fixture.h"

namespace flow_test {
namespace {

// The builder of scene 1 sets menuPanel, so it points at the panel of the menu built last. Going
// home builds the menu again and overwrites it, so a test that still needs the earlier panel has
// to keep its own pointer.
class FadePanelTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    // The menu scene: its own fade panel, the main screen, the level selection and a background.
    scenes[1] = [this] {
      menuPanel = prefab("black_panel").findChild("BlackPanel")->getComponent<BlackPanel>();
      panel("Main", "UIMenu", 1);
      panel("Levels", "UILevelSelect", 0);
      world.createObject("Background").tag = "Scene";
    };
    // Index 94, the art scene of worlds 0 and 2. Its tag lets a test count the backgrounds and
    // tell a replaced one from a carried one.
    scenes[kScenes - 6] = [this] { world.createObject("Art").tag = "Scene"; };
  }
  /// Enters the menu and from it the level at `levelNo` of world `worldNo` (numbers as the level
  /// selection holds them), loaded by the next frame.
  void enterLevel(int worldNo, int levelNo) {
    enter(1);
    UILevelSelect::_worldNo = worldNo;
    UILevelSelect::_levelNo = levelNo;
    menuPanel->ToLevelOrMain();
    step();
  }
  BlackPanel* menuPanel = nullptr;
};

TEST_F(FadePanelTest, EnteringALevelFromTheMenuSelectsItsRecordWritesTheFileAndLoadsItsScenes) {
  struct Case {
    int world, level;
    int record;
    std::vector<int> scenes;
  };
  // With 15 levels to a world, the record is world * 15 + level - 1 and the level scene is the
  // record + 3: world 2, level 15 gives 2 * 15 + 15 - 1 = 44 and scene 47. Record 0 is the
  // exception and goes to scene 2. After a level scene come the shared scene 99 and the art scene
  // of the world.
  const Case cases[] = {
      {0, 1, 0, {2}},             // the intro cutscene, which loads level 1 itself
      {0, 2, 1, {4, 99, 94}},
      {1, 15, 29, {32, 99, 95}},
      {2, 15, 44, {47, 99, 94}},  // worlds 0 and 2 share their art
      {3, 1, 45, {48, 99, 96}},
      {4, 7, 66, {69, 99, 97}},
      {5, 15, 89, {92, 99, 98}},  // the last level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("world " + std::to_string(c.world) + " level " + std::to_string(c.level));
    enter(1);
    ASSERT_NE(menuPanel, nullptr);
    // The previous case selected a record: entering the next clears it.
    UILevelSelect::_worldNo = c.world;
    UILevelSelect::_levelNo = c.level;
    menuPanel->ToLevelOrMain();
    EXPECT_TRUE(loaded() == std::vector<int>{1}) << "the loads wait for the next frame";
    EXPECT_EQ(selected(savedFile()), std::vector<int>{c.record}) << "written before the load";
    EXPECT_EQ(save->selectLevel, c.record);
    step();
    EXPECT_EQ(loaded(), c.scenes);
    EXPECT_EQ(world.activeSceneBuildIndex(), c.scenes[0]);
    EXPECT_EQ(selected(save->levels), std::vector<int>{c.record});
    EXPECT_EQ(world.find("Background"), nullptr) << "the menu's background went with the menu";
  }
}

TEST_F(FadePanelTest, ThePanelTravelsWithTheLoadAndTheLevelsCarryNoPanelOfTheirOwn) {
  enterLevel(1, 3);
  EXPECT_EQ(world.activeSceneBuildIndex(), 20);
  // World 1, level 3 is record 17 and so scene 20. That scene has no builder here, so the one
  // panel found must have come over from the menu.
  ASSERT_EQ(world.findAllWithTag("BlackPanel").size(), 1u);
  EXPECT_EQ(world.findWithTag("BlackPanel"), &menuPanel->object());
}

TEST_F(FadePanelTest, ContinueAndReplayFromALevelSelectTheLoadedLevelAndWriteTheFile) {
  enterLevel(0, 14);
  ASSERT_EQ(world.activeSceneBuildIndex(), 16);

  BlackPanel::shouldDestroyScene = true;
  // Set directly, without the level selection: scene 17 belongs to record 17 - 3 = 14, while
  // enterLevel had selected record 13 for scene 16.
  BlackPanel::levelToLoad = 17;
  BlackPanel::artSceneToLoad = kScenes - 6;
  menuPanel->ToLevelOrMain();
  EXPECT_EQ(selected(savedFile()), std::vector<int>{14});
  step();
  EXPECT_EQ(loaded(), (std::vector<int>{17, 99, 94}));
  EXPECT_EQ(world.findAllWithTag("Scene").size(), 1u) << "the old art scene was replaced, not kept";

  BlackPanel::levelToLoad = 17;  // Replay
  menuPanel->ToLevelOrMain();
  step();
  EXPECT_EQ(loaded(), (std::vector<int>{17, 99, 94}));
  EXPECT_EQ(selected(savedFile()), std::vector<int>{14});
}

TEST_F(FadePanelTest, HomeLoadsTheMenuAndAQuarterSecondLaterOpensTheLevelSelectionAndDropsTheOldPanel) {
  save->levels[0].star = 2;  // a level completed: the menu scene shows no agreement
  enterLevel(3, 2);
  BlackPanel* oldPanel = menuPanel;
  const std::vector<Level> before = savedFile();

  BlackPanel::shouldDestroyScene = true;
  BlackPanel::levelToLoad = 1;
  oldPanel->ToLevelOrMain();
  step();
  EXPECT_EQ(loaded(), std::vector<int>{1});
  EXPECT_EQ(savedFile(), before) << "going home touches no record";
  ASSERT_NE(menuPanel, oldPanel);
  // An ObjectRef turns false once its object is destroyed, so it can still be tested when oldPanel
  // may no longer be used. It refers to the root of the prefab, the parent of the panel object.
  const ObjectRef oldRoot = oldPanel->object().parent();
  // These 12 frames make 0.2 s and the 6 further down bring it to 0.3 s, so the checks enclose the
  // quarter second.
  stepSeconds(0.2f);
  EXPECT_EQ(get<CanvasGroup>("Levels").alpha, 0);
  EXPECT_EQ(get<CanvasGroup>("Main").alpha, 1);
  EXPECT_TRUE(oldRoot);
  stepSeconds(0.1f);
  EXPECT_EQ(get<CanvasGroup>("Levels").alpha, 1) << "level selection shown";
  EXPECT_TRUE(get<CanvasGroup>("Levels").interactable);
  EXPECT_EQ(get<CanvasGroup>("Main").alpha, 0) << "main screen hidden";
  EXPECT_FALSE(oldRoot) << "the old panel is destroyed";
  EXPECT_EQ(world.findWithTag("BlackPanel"), &menuPanel->object()) << "the menu's own panel stays";
}

TEST_F(FadePanelTest, HomeBeforeAnyLevelIsCompletedLeavesTheMenuToTheAgreementAlone) {
  enterLevel(0, 2);
  // This test gives no record a star, unlike the one above, so even half a second, twice the usual
  // delay, must leave the level selection hidden.
  BlackPanel::shouldDestroyScene = true;
  BlackPanel::levelToLoad = 1;
  menuPanel->ToLevelOrMain();
  step();
  stepSeconds(0.5f);
  EXPECT_EQ(get<CanvasGroup>("Levels").alpha, 0) << "no level selection over the agreement";
}

TEST_F(FadePanelTest, ContinueAfterTheLastLevelGoesToTheLogoWhereTheOldPanelAlsoGoes) {
  enterLevel(5, 15);
  BlackPanel::shouldDestroyScene = true;
  // Scene 0 has no builder, so it holds no object tagged UILevelSelect or UIMenu, and the old
  // panel has to be removed without them.
  BlackPanel::levelToLoad = 0;
  const ObjectRef root = menuPanel->object().parent();
  menuPanel->ToLevelOrMain();
  step();
  EXPECT_EQ(loaded(), std::vector<int>{0});
  stepSeconds(0.3f);
  EXPECT_FALSE(root) << "missing level-selection and main-screen objects are skipped";
}

TEST_F(FadePanelTest, ALoadThatKeepsTheBackgroundCarriesTheSceneObjectAndLeavesTheSaveAlone) {
  enterLevel(0, 4);
  Object* art = world.findWithTag("Scene");
  ASSERT_NE(art, nullptr);
  const std::vector<Level> before = savedFile();
  BlackPanel::shouldDestroyScene = false;
  // Scene 7 would be record 4, yet record 3, selected on entering level 4, has to stay selected.
  BlackPanel::levelToLoad = 7;
  menuPanel->ToLevelOrMain();
  step();
  EXPECT_EQ(loaded(), (std::vector<int>{7, 99})) << "no art scene added";
  EXPECT_EQ(world.findWithTag("Scene"), art) << "the same background object";
  EXPECT_EQ(savedFile(), before);
  EXPECT_EQ(selected(save->levels), std::vector<int>{3});
}

TEST_F(FadePanelTest, TheLogoSceneStartsNoLoadAndCanMoveActsOnlyInALevel) {
  enter(0);
  Object& p = prefab("black_panel");
  step();
  BlackPanel& bp = *p.findChild("BlackPanel")->getComponent<BlackPanel>();
  bp.ToLevelOrMain();
  step();
  EXPECT_TRUE(loads.empty());

  // Level scenes start at index 3, so of these only 10 has its direction set to zero; 1 and 2 keep
  // the value.
  for (int scene : {1, 2, 10}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    enter(scene);
    CharacterMovement::moveDirection = Vec2(2.3f, -4);
    bp.CanMove();
    EXPECT_EQ(CharacterMovement::moveDirection, scene >= 3 ? Vec2(0.0f) : Vec2(2.3f, -4));
  }
}

TEST_F(FadePanelTest, ALevelNumberOutsideTheRecordsLoadsButChangesNoRecord) {
  enter(1);
  UILevelSelect::_worldNo = 0;
  // This gives record 0 * 15 + 0 - 1 = -1, which is outside the records, so record 0 stays
  // selected both in the file and in memory.
  UILevelSelect::_levelNo = 0;  // as created, before any level was chosen
  LogCapture log;
  menuPanel->ToLevelOrMain();
  step();
  EXPECT_TRUE(log.contains("no level record -1"));
  EXPECT_EQ(selected(savedFile()), std::vector<int>{0});
  EXPECT_EQ(save->selectLevel, 0);
}

TEST_F(FadePanelTest, TheFadeCoversTheScreenForTheLoadsThenUncoversAndFreesTheInput) {
  enter(1);
  Object& blackPanel = menuPanel->object();
  UILevelSelect::_worldNo = 0;
  UILevelSelect::_levelNo = 2;
  ASSERT_TRUE(startFade());
  float alphaAtLoad = -1;
  int frames = 0;
  const Object* blocker = blackPanel.findChild("Blocker");
  bool blockedWhileFading = true;
  while (world.activeSceneBuildIndex() == 1 && frames < 120) {
    // Read before the step, so after the loop it holds the alpha of the last frame in the menu,
    // just before the load. The limit of 120 frames ends the loop if the load never comes.
    alphaAtLoad = blackPanel.getComponent<CanvasGroup>()->alpha;
    step();
    ++frames;
    if (world.activeSceneBuildIndex() == 1) blockedWhileFading &= blocker->activeSelf();
  }
  ASSERT_EQ(loaded(), (std::vector<int>{4, 99, 94}));
  EXPECT_EQ(alphaAtLoad, 1) << "the loads were asked for while the screen was covered";
  EXPECT_TRUE(blockedWhileFading) << "pointers are held off while the fade runs";
  // The direction has to be non-zero here, or the reset by CanMove could not be seen below.
  CharacterMovement::moveDirection = Vec2(1, 1);
  stepSeconds(0.5f);
  EXPECT_EQ(blackPanel.getComponent<CanvasGroup>()->alpha, 0) << "uncovered";
  EXPECT_FALSE(blocker->activeSelf());
  EXPECT_EQ(CharacterMovement::moveDirection, Vec2(0.0f)) << "CanMove ran in the level";
  EXPECT_EQ(stateOf(blackPanel.path()), "Idle");
  EXPECT_EQ(loaded(), (std::vector<int>{4, 99, 94})) << "ToLevelOrMain ran once";
}

}  // namespace
}  // namespace flow_test
