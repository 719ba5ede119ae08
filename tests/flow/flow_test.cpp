// Scene flow: the fade panel and the scene layout, the in-level menus, the rotate-device prompt
// and the cutscenes, over the game's own prefabs, animators and scenes, with a scene loader
// that records the build indices it is asked for and builds what a test puts in a scene.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "elements/star_event.h"
#include "elements/tree_pos.h"
#include "engine/anim/animator.h"
#include "engine/anim/renderers.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/crypto.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "flow/black_panel.h"
#include "flow/cutscene.h"
#include "flow/io_helper.h"
#include "flow/pause.h"
#include "flow/save_data.h"
#include "flow/show_n_hide.h"
#include "flow/ui_detect_rotation.h"
#include "flow/ui_level_select.h"
#include "flow/ui_manager.h"
#include "flow/ui_pause.h"
#include "flow/ui_succeed.h"
#include "flow/save_key.h"
#include "menus/sound_manager.h"
#include "levels/scene_layout.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"
#include "player/move_panel_manager.h"

namespace flow_test {
namespace {

using namespace engine;
using namespace game;
namespace fs = std::filesystem;

// The scene count is part of the expected results: art scenes are addressed by their distance from
// it, so kScenes - 6 is index 94, and the levels expect the shared scene at the last index, 99.
// Changing it shifts the literal 94 to 99 in the cases below.
constexpr int kScenes = 100;

// Each test gets its own World, a temporary data folder and a scene loader driven by two members:
// a test puts builders in `scenes`, and reads from `loads` which indices were requested.
// Expectations are then mostly made on the world's loaded scenes, on the game's static variables
// and on the save file read back from disk.
class FlowTest : public ::testing::Test {
protected:
  // The order matters: the content root and the data folder are set before anything reads content
  // or creates the save, and the statics are reset before the first scene can run. SaveData comes
  // last, so its file lands in this test's temporary folder.
  void SetUp() override {
    app::registerAllTypes();
    std::string tmpl = (fs::temp_directory_path() / "qt-flow-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    fs::create_directories(dir / "data");
    Resources::setContentRoot(QT_CONTENT_DIR);
    SceneFiles::clearCache();
    SaveKey::set("");
    SaveKey::setConfigFile(fs::path(QT_CONTENT_DIR) / "config.json");
    DataDir::set(dir / "data");
    Settings::resetShared();
    resetProgramState();
    input = &world.system<InputSystem>().install<ManualInputBackend>();
    world.setSceneCount(kScenes);
    // An index without an entry in `scenes` still counts as loaded and simply yields an empty
    // scene, so a test needs builders only for the scenes whose objects it looks at. The loader
    // captures `this`, which works because the world is a member of the same fixture.
    world.setSceneLoader([this](int index, int) {
      loads.push_back(index);
      if (auto it = scenes.find(index); it != scenes.end()) it->second();
      return true;
    });
    save = &SaveData::ensureOne();
  }

  // Runs while the world member still exists. The time scale is put back because a test may end
  // with the game paused, and the error_code overload keeps a failed clean-up from throwing out of
  // the teardown.
  void TearDown() override {
    Time::setTimeScale(1);
    SaveKey::setConfigFile({});
    DataDir::set({});
    Settings::resetShared();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // These variables are static and outlive the World, so without this a test would start with the
  // targets, menu flag or gravity left by the one before it. Two start values are not zero:
  // starCollected 1 means no stars yet, since the success menu shows counter minus one, and
  // gravity direction 3 is the one in which the pause menu opens unturned.
  static void resetProgramState() {
    BlackPanel::levelToLoad = 0;
    BlackPanel::artSceneToLoad = 0;
    BlackPanel::shouldDestroyScene = false;
    UILevelSelect::_worldNo = 0;
    UILevelSelect::_levelNo = 0;
    UIManager::UIShown = false;
    CharacterStatus::ResetLevelState();
    CharacterMovement::moveDirection = Vec2(0.0f);
    GravityCtrl::gravityDirection = 3;
    StarEvent::starCollected = 1;
    Time::setTimeScale(1);
    Singleton<SoundManager>::resetForNewWorld();
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step();
  }
  // Counts 60 frames to the second. The added half rounds to the nearest frame instead of cutting
  // off, so 0.25 s is 15 frames and a product that lands just under a whole number does not lose
  // one.
  void stepSeconds(float seconds) { step(static_cast<int>(seconds * 60 + 0.5f)); }

  /// Makes scene `index` the active one (built by `scenes[index]` when set) and runs a frame.
  void enter(int index) {
    // loadSceneNow goes through the loader and records its own index, so `loads` is cleared
    // afterwards and holds only what the scene asks for from its first frame on.
    ASSERT_TRUE(world.loadSceneNow(index));
    loads.clear();
    step();
  }

  /// An object with a UI group that receives "Show" and "Hide", at alpha `alpha`.
  Object& panel(const std::string& name, const std::string& tag, float alpha) {
    Object& o = world.createObject(name);
    o.tag = tag;
    // The components are added and the alpha is set between beginBuild and endBuild, and only then
    // is the object activated, so ShowNHide starts with the group already at the wanted alpha.
    world.beginBuild();
    o.addComponent<CanvasGroup>()->alpha = alpha;
    o.addComponent<ShowNHide>();
    world.endBuild();
    world.activateNew(o);
    return o;
  }

  Object& prefab(const std::string& name) {
    Object* o = SceneFiles::instantiatePrefab(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // Paths start at the root object, as in "LevelUI/Pause". An object that is switched off has to
  // be reached through findChild on an active parent instead, as skipShown does.
  Object& at(const std::string& path) {
    Object* o = world.find(path);
    if (!o) ADD_FAILURE() << "no active object " << path;
    return *o;
  }
  template <class T>
  T& get(const std::string& path) {
    T* c = at(path).getComponent<T>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  std::string stateOf(const std::string& path) { return get<Animator>(path).currentState(); }

  /// The build indices of the loaded scenes, in load order.
  std::vector<int> loaded() const {
    std::vector<int> r;
    for (const LoadedScene& s : world.loadedScenes()) r.push_back(s.buildIndex);
    return r;
  }
  // Reads the file from disk on each call rather than the records in memory, which is how the
  // tests tell that something was really written. When no data comes back the result is an empty
  // list.
  std::vector<Level> savedFile() const { return IOHelper::GetData(save->filename).value_or(std::vector<Level>{}); }
  // Returns the indices of all selected records, so comparing with a one-element vector checks two
  // things at once: the right record is selected and no other one still is.
  static std::vector<int> selected(const std::vector<Level>& levels) {
    std::vector<int> r;
    for (size_t i = 0; i < levels.size(); ++i)
      if (levels[i].select) r.push_back(static_cast<int>(i));
    return r;
  }

  // The world is declared first and therefore destroyed last, after the containers its loader
  // refers to; no scene may be loaded from a destructor.
  World world;
  // Belongs to the world's input system; the fixture only keeps the address that install returned.
  // What is set on it stays in force until it is changed, so a finger or key is held over any
  // number of frames.
  ManualInputBackend* input = nullptr;
  SaveData* save = nullptr;
  fs::path dir;
  // Keyed by build index. An entry runs every time its scene is loaded, so pointers that a builder
  // stores are refreshed on a reload.
  std::map<int, std::function<void()>> scenes;
  // Requested indices since the last enter(), in the order of the requests.
  std::vector<int> loads;
};

// ---- Scene loading and the fade panel ----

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
    scenes[kScenes - 6] = [this] { world.createObject("Art").tag = "Scene"; };
  }
  // Points at the panel of the menu scene built most recently. After a trip to a level and back it
  // is a different panel from the one that travelled, so a test that needs the old one must copy
  // the pointer first.
  BlackPanel* menuPanel = nullptr;
};

TEST_F(FadePanelTest, EnteringALevelFromTheMenuSelectsItsRecordWritesTheFileAndLoadsItsScenes) {
  struct Case {
    int world, level;
    int record;
    std::vector<int> scenes;
  };
  // The expected numbers follow from 15 levels to a world: the record is world * 15 + level - 1
  // and the scene is world * 15 + level + 2. World 4, level 7 gives record 66 and scene 69; the
  // level is followed by the shared scene 99 and the art scene of its world.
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
    // One call does its work in two stages: the record is selected and the file written at once,
    // while the scenes change in the next frame. The checks before and after step() pin down both
    // halves.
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
  enter(1);
  UILevelSelect::_worldNo = 1;
  UILevelSelect::_levelNo = 3;
  menuPanel->ToLevelOrMain();
  step();
  // World 1, level 3 is scene 15 + 3 + 2 = 20.
  EXPECT_EQ(world.activeSceneBuildIndex(), 20);
  ASSERT_EQ(world.findAllWithTag("BlackPanel").size(), 1u);
  // Comparing addresses shows that the panel found in the level is the very object that started in
  // the menu, not a second one of the same kind.
  EXPECT_EQ(world.findWithTag("BlackPanel"), &menuPanel->object());
}

TEST_F(FadePanelTest, ContinueAndReplayFromALevelSelectTheLoadedLevelAndWriteTheFile) {
  enter(1);
  UILevelSelect::_worldNo = 0;
  UILevelSelect::_levelNo = 14;
  menuPanel->ToLevelOrMain();
  step();
  ASSERT_EQ(world.activeSceneBuildIndex(), 16);

  // This is what the Continue button leaves behind: replace the background, load the scene after
  // 16, and use the art of world 0. Scene 17 is level 15, so record 14 has to be selected.
  BlackPanel::shouldDestroyScene = true;
  BlackPanel::levelToLoad = 17;
  BlackPanel::artSceneToLoad = kScenes - 6;
  menuPanel->ToLevelOrMain();
  EXPECT_EQ(selected(savedFile()), std::vector<int>{14});
  step();
  EXPECT_EQ(loaded(), (std::vector<int>{17, 99, 94}));
  EXPECT_EQ(world.findAllWithTag("Scene").size(), 1u) << "the old art scene was replaced, not kept";

  // Only the level target is set again. The destroy flag and the art target are expected to hold
  // from the load above, since the same art scene must come back.
  BlackPanel::levelToLoad = 17;  // Replay
  menuPanel->ToLevelOrMain();
  step();
  EXPECT_EQ(loaded(), (std::vector<int>{17, 99, 94}));
  EXPECT_EQ(selected(savedFile()), std::vector<int>{14});
}

TEST_F(FadePanelTest, HomeLoadsTheMenuAndAQuarterSecondLaterOpensTheLevelSelectionAndDropsTheOldPanel) {
  enter(1);
  // Kept because building the menu again overwrites menuPanel. The old pointer must not be used
  // once the delay has run out, as its object is destroyed then.
  BlackPanel* oldPanel = menuPanel;
  UILevelSelect::_worldNo = 3;
  UILevelSelect::_levelNo = 2;
  oldPanel->ToLevelOrMain();
  step();
  const std::vector<Level> before = savedFile();

  BlackPanel::shouldDestroyScene = true;
  BlackPanel::levelToLoad = 1;
  oldPanel->ToLevelOrMain();
  step();
  EXPECT_EQ(loaded(), std::vector<int>{1});
  EXPECT_EQ(savedFile(), before) << "going home touches no record";
  ASSERT_NE(menuPanel, oldPanel);
  // The BlackPanel object is a child of the prefab's root, and it is the root that has to
  // disappear. An ObjectRef turns false when its object is destroyed, so it can be tested
  // afterwards, unlike a plain pointer.
  const ObjectRef oldRoot = oldPanel->object().parent();
  // The switch to the level selection is bracketed: after 12 more frames nothing may have changed,
  // and after 6 further ones, 0.3 s in all, it must have happened.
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

TEST_F(FadePanelTest, ContinueAfterTheLastLevelGoesToTheLogoWhereTheOldPanelAlsoGoes) {
  enter(1);
  UILevelSelect::_worldNo = 5;
  UILevelSelect::_levelNo = 15;
  menuPanel->ToLevelOrMain();
  step();
  BlackPanel::shouldDestroyScene = true;
  // Level target 0 is what ContinueButton sets in the last level, scene 92. The logo scene has no
  // builder here, so the delayed step finds neither "Levels" nor "Main" and must still remove the
  // old panel.
  BlackPanel::levelToLoad = 0;
  const ObjectRef root = menuPanel->object().parent();
  menuPanel->ToLevelOrMain();
  step();
  EXPECT_EQ(loaded(), std::vector<int>{0});
  stepSeconds(0.3f);
  EXPECT_FALSE(root) << "missing level-selection and main-screen objects are skipped";
}

TEST_F(FadePanelTest, ALoadThatKeepsTheBackgroundCarriesTheSceneObjectAndLeavesTheSaveAlone) {
  enter(1);
  UILevelSelect::_worldNo = 0;
  UILevelSelect::_levelNo = 4;
  menuPanel->ToLevelOrMain();
  step();
  Object* art = world.findWithTag("Scene");
  ASSERT_NE(art, nullptr);
  const std::vector<Level> before = savedFile();
  // With the flag off, the load takes the existing "Scene" object along and adds no art scene. The
  // record of the level left behind, world 0 level 4 at index 3, also stays selected although
  // scene 7 is loaded.
  BlackPanel::shouldDestroyScene = false;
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
  // The same panel is used after each enter() below, which relies on it surviving the scene
  // changes.
  BlackPanel& bp = *p.findChild("BlackPanel")->getComponent<BlackPanel>();
  bp.ToLevelOrMain();
  step();
  EXPECT_TRUE(loads.empty());

  // Levels begin at scene 3. The menu and the intro lie below that, so there the move direction
  // must come through untouched, while in scene 10 it is zeroed.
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
  // Level 0 of world 0 works out as record 0 * 15 + 0 - 1 = -1. The load goes ahead, the miss is
  // logged, and record 0, selected from the start, stays selected both in memory and on disk.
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
  // The alpha is sampled before every step, so when the loop ends it holds the value from just
  // before the frame in which the scenes changed. The limit of 120 frames, 2 seconds, keeps a fade
  // that never loads from hanging the test.
  while (world.activeSceneBuildIndex() == 1 && frames < 120) {
    alphaAtLoad = blackPanel.getComponent<CanvasGroup>()->alpha;
    step();
    ++frames;
    // Checked only while the menu is still active: the frame that changes the scene belongs to the
    // uncovering half, in which the blocker may go.
    if (world.activeSceneBuildIndex() == 1) blockedWhileFading &= blocker->activeSelf();
  }
  ASSERT_EQ(loaded(), (std::vector<int>{4, 99, 94}));
  EXPECT_EQ(alphaAtLoad, 1) << "the loads were asked for while the screen was covered";
  EXPECT_TRUE(blockedWhileFading) << "pointers are held off while the fade runs";
  // Set after the load on purpose, so that the zero found later can only come from the uncovering
  // half of the fade.
  CharacterMovement::moveDirection = Vec2(1, 1);
  stepSeconds(0.5f);
  EXPECT_EQ(blackPanel.getComponent<CanvasGroup>()->alpha, 0) << "uncovered";
  EXPECT_FALSE(blocker->activeSelf());
  EXPECT_EQ(CharacterMovement::moveDirection, Vec2(0.0f)) << "CanMove ran in the level";
  EXPECT_EQ(stateOf(blackPanel.path()), "Idle");
  EXPECT_EQ(loaded(), (std::vector<int>{4, 99, 94})) << "ToLevelOrMain ran once";
}

// ---- In-level menus ----

class LevelMenusTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    scenes[20] = [] { SceneFiles::instantiatePrefab("level_ui"); };
    enter(20);
    ui = &get<UIManager>("LevelUI");
  }
  // Looks the group up by path on each call, so it stays valid when a test loads the scene again,
  // whereas `ui` keeps pointing at the manager found in SetUp.
  CanvasGroup& group(const std::string& panel) { return get<CanvasGroup>("LevelUI/" + panel); }
  UIManager* ui = nullptr;
};

TEST_F(LevelMenusTest, ThePauseMenuOpensInTheLayoutAndTurnOfTheGravityDirection) {
  struct Case {
    int direction;
    const char* panel;
    const char* other;
    float z;
  };
  // Odd directions use the "Pause" layout and even ones "PauseV"; directions 1 and 2 also turn the
  // panel by 180 degrees.
  const Case cases[] = {{0, "PauseV", "Pause", 0}, {1, "Pause", "PauseV", 180}, {2, "PauseV", "Pause", 180},
                        {3, "Pause", "PauseV", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("direction " + std::to_string(c.direction));
    // Both layouts are hidden and a frame is run first, because an open menu keeps UIShown set and
    // a new pause request would then wait.
    at("LevelUI/Pause").sendMessage("Hide");
    at("LevelUI/PauseV").sendMessage("Hide");
    step();
    GravityCtrl::gravityDirection = c.direction;
    // Only records the request in clickPause. The next step opens the menu and clears the request,
    // and UIShown follows one frame later because it is worked out from what was visible before
    // the opening.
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
  // Half visible already counts as a shown menu, so the request is kept rather than dropped for as
  // long as the alpha is above zero.
  group("Fail").alpha = 0.5f;  // fading in
  ui->Click_Pause();
  step(30);
  EXPECT_EQ(group("Pause").alpha, 0);
  EXPECT_TRUE(UIManager::UIShown);
  EXPECT_TRUE(ui->clickPause);
  at("LevelUI/Fail").sendMessage("Hide");
  // One frame is enough: the flag is worked out anew and the waiting request is served in the same
  // step.
  step();
  EXPECT_EQ(group("Pause").alpha, 1);
}

TEST_F(LevelMenusTest, TheMenuFlagHoldsItsValueDuringTheInputBlockAndAnOpeningCutscene) {
  group("Succeed").alpha = 1;
  step();
  EXPECT_TRUE(UIManager::UIShown);
  // While input is blocked, UIShown is not worked out again. It stays true although the success
  // menu is gone, and that in turn holds back the pause request.
  CharacterStatus::avoidInput = true;
  group("Succeed").alpha = 0;
  ui->Click_Pause();
  step(3);
  EXPECT_TRUE(UIManager::UIShown) << "kept during the input block";
  EXPECT_EQ(group("Pause").alpha, 0);
  CharacterStatus::avoidInput = false;

  Object& scene = world.createObject("Opening");
  world.beginBuild();
  scene.addComponent<Cutscene>()->playOnStart = true;
  world.endBuild();
  world.activateNew(scene);
  ui->cutscene = scene;
  CharacterStatus::avoidInput = false;
  step();
  // Starting the cutscene sets the input block during the step above. Clearing it again leaves the
  // active cutscene as the only reason for the flag to hold, so the two causes are tested apart.
  CharacterStatus::avoidInput = false;  // the cutscene blocks input when it starts
  step(2);
  EXPECT_TRUE(UIManager::UIShown) << "kept while an opening cutscene is active";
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
  for (const Case& c : cases) {
    SCOPED_TRACE("scene " + std::to_string(c.scene));
    EXPECT_EQ(UIManager::continueArtScene(c.scene, kScenes), kScenes - c.continueArt);
    EXPECT_EQ(UIManager::replayArtScene(c.scene, kScenes), kScenes - c.replayArt);
  }

  scenes.erase(20);
  enter(17);  // world 0, level 15
  // A bare manager without the menu prefab is enough here, as the buttons work from the active
  // scene's index and write only to BlackPanel's static targets.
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
  // An art target that no table produces, so finding 55 again shows that Continue left it alone
  // after the last level.
  BlackPanel::artSceneToLoad = 55;
  BlackPanel::shouldDestroyScene = false;
  last.sendMessage("ContinueButton");
  EXPECT_EQ(BlackPanel::levelToLoad, 0) << "after the last level: the logo scene";
  EXPECT_TRUE(BlackPanel::shouldDestroyScene);
  EXPECT_EQ(BlackPanel::artSceneToLoad, 55);
}

TEST_F(LevelMenusTest, ThePauseBackgroundReplaysOnEachOpeningButNotWhileThePanelIsStillFading) {
  const std::string back = "LevelUI/Pause/MainBackGround";
  // The background starts only at full alpha; 0.99 must not set it off, however many frames pass.
  group("Pause").alpha = 0.99f;
  step(2);
  EXPECT_EQ(stateOf(back), "Default");
  group("Pause").alpha = 1;
  step();
  EXPECT_EQ(stateOf(back), "Show");
  EXPECT_TRUE(get<UIPause>("LevelUI/Pause").changeMenu);
  // Resume acts within the click: the group is hidden and the background is back in "Default"
  // before another frame runs. That reset is what allows the next opening to play it again.
  get<Button>(back + "/Resume").invokeClick();
  EXPECT_EQ(group("Pause").alpha, 0);
  EXPECT_FALSE(group("Pause").interactable);
  EXPECT_EQ(stateOf(back), "Default");
  step();
  ui->Click_Pause();
  // The first step serves the pause request, and the second gives the panel a frame in which it is
  // already fully shown.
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
  // The animator is put back by hand so that a second playing would be visible as "Show". It stays
  // in "Default", which proves that the menu plays its background once and, unlike the pause menu,
  // does not rearm on hiding.
  get<Animator>(back).Play("Default");
  at("LevelUI/Fail").sendMessage("Hide");
  step();
  at("LevelUI/Fail").sendMessage("Show");
  step(2);
  EXPECT_EQ(stateOf(back), "Default") << "the latch is never cleared";
}

TEST_F(LevelMenusTest, TheSuccessMenuShowsTheStarsOfTheCounterOnceFullyShown) {
  struct Case {
    int counter;
    const char* state;
  };
  // The counter runs one ahead of the stars: 1 is none and 4 is all three. Values outside 1 to 4
  // start no star animation and leave the animator in "Waiting", yet the menu's background still
  // plays.
  const Case cases[] = {{1, "SucceedStar0"}, {2, "SucceedStar1"}, {3, "SucceedStar2"}, {4, "SucceedStar3"},
                        {0, "Waiting"},      {5, "Waiting"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("counter " + std::to_string(c.counter));
    // A fresh copy of the prefab for each counter, since the menu reacts only once after it is
    // fully shown.
    world.loadSceneNow(20);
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
  }
}

TEST_F(LevelMenusTest, TheOldTapToPauseOpensOnATapOfItsColliderAndTogglesOnEscape) {
  Object& menu = world.createObject("PauseMenu");
  menu.setActive(false);
  Object& camera = world.createObject("Main Camera");
  camera.tag = "MainCamera";
  camera.transform.localPosition = Vec3(0, 0, -10);
  Object& button = world.createObject("PauseButton");
  Object& far = world.createObject("Elsewhere");
  far.transform.localPosition = Vec3(4, 0, 0);
  world.beginBuild();
  // Half the height of the view: 9 units over 720 pixels is 80 pixels to a unit, which is where
  // the tap position 640 + 4 * 80 for the object at x = 4 comes from.
  camera.addComponent<Camera>()->orthographicSize = 4.5f;
  button.addComponent<BoxCollider>();
  far.addComponent<BoxCollider>();
  // Its enabled flag is what the test watches: off while the menu is open, on again when it
  // closes.
  GravityCtrl& gravity = *button.addComponent<GravityCtrl>();
  gravity.levelRotationEnabled = false;
  Pause& pause = *button.addComponent<Pause>();
  pause.pauseMenu = menu;
  world.endBuild();
  world.activateNew(camera);
  world.activateNew(button);
  world.activateNew(far);
  step();
  // Pause works on its own copy of the menu and leaves the assigned object as a template, so the
  // checks below must look at the copy.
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
  EXPECT_FALSE(gravity.enabled());

  input->setKey(Key::Escape, true);
  step();
  // The key is released and a frame run before the next press, so the second press is seen as a
  // new one. Each press toggles the menu once.
  input->setKey(Key::Escape, false);
  step();
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(gravity.enabled());
  input->setKey(Key::Escape, true);
  step();
  EXPECT_TRUE(copy->activeSelf()) << "Escape also opens it";
}

// ---- Rotate-device prompt ----

class RotatePromptTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    scenes[30] = [] { SceneFiles::instantiatePrefab("level_ui"); };
  }
  /// Enters the level with the device held at (x, y).
  void startHeld(float x, float y) {
    // The tilt has to be in place before the scene is entered, because the prompt makes its first
    // decision while the level starts.
    tilt(x, y);
    enter(30);
    prompt = &get<UIDetectRotation>("LevelUI/DetectRotation");
  }
  void tilt(float x, float y) { input->frame.acceleration = Vec3(x, y, 0); }
  // The prompt consists of two pictures which have to be on together, so a half-open prompt gives
  // false.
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
  LogCapture log;
  startHeld(0, 0);
  EXPECT_TRUE(prompt->needDetection);
  EXPECT_TRUE(phoneOn());
  EXPECT_TRUE(log.contains("RotationPhone: off"));
  EXPECT_TRUE(log.contains("RotationPhone: on"));
  step(30);
  EXPECT_TRUE(prompt->needDetection);
  // Closing needs x within 0.05 of zero and y at -0.5 or below; 0.04 and -0.6 meet both. Detection
  // ends in that frame, while the pictures go off only when the hide animation is through.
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
  // The expected turns go in steps of 45 degrees and are not the exact angle of the tilt: (-1,
  // 0.2) gives a plain 90. They are read back in the range 0 to 360, so a quarter turn the other
  // way is 270.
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

  // Opening and closing use different limits. A sideways tilt of 0.2 opens the prompt, 0.1 does
  // not open it but does not close an open one either, and 0.05 closes it. The gap keeps a device
  // held near the limit from making the prompt flicker.
  tilt(0.2f, -0.9f);
  step();
  prompt->StartDetection();
  EXPECT_TRUE(prompt->needDetection);
  tilt(0.1f, -0.9f);
  step(10);
  EXPECT_TRUE(prompt->needDetection) << "closes only within 0.05";
  // Exactly on both limits, x at -0.05 and y at -0.5, which must still close the prompt.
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

  // Here y alone would pass as upright, since -0.5 is on the limit; it is the sideways 0.5 that
  // opens the prompt.
  tilt(0.5f, -0.5f);
  get<Button>("LevelUI/Fail/MainBackGround/Replay").invokeClick();
  step();
  EXPECT_EQ(BlackPanel::levelToLoad, 30);
  EXPECT_TRUE(prompt->needDetection) << "the tilted device opens the prompt";
}

// ---- Cutscenes ----

class CutsceneTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    scenes[2] = [] { SceneFiles::loadFile(fs::path(QT_CONTENT_DIR) / "scenes" / "intro.json"); };
    scenes[92] = [] { SceneFiles::instantiatePrefab("ending_cutscene"); };
  }
  // The key is down for exactly one frame. Its release is set without a step, so the game sees it
  // only in whatever frame the caller runs next.
  void press(Key key) {
    input->setKey(key, true);
    step();
    input->setKey(key, false);
  }
  void pressCancel() { press(Key::Escape); }
  // Searched for on every call, because entering the scene again replaces the cutscene and a
  // stored reference would be stale.
  Cutscene& intro() { return *world.findObjectOfType<Cutscene>(); }
  bool skipShown() { return at("Intro").findChild("Skip")->activeSelf(); }
};

TEST_F(CutsceneTest, TheIntroPlaysOnStartBlocksInputAndLoadsTheFirstLevelWhenItEnds) {
  enter(2);
  Cutscene& c = intro();
  EXPECT_TRUE(CharacterStatus::avoidInput);
  EXPECT_TRUE(get<Animator>("Intro").GetBool("play"));
  EXPECT_FALSE(skipShown());
  const float wait = c.waitTime;
  ASSERT_GT(wait, 1.0f);
  // The length comes from the scene file, so the test brackets it, from 0.1 s before the end to
  // 0.1 s after, instead of naming a number.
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

  // The second half starts from a freshly loaded intro, so the refused cancel above has no
  // influence on it.
  enter(2);
  press(Key::A);
  stepSeconds(0.5f);
  pressCancel();
  EXPECT_FALSE(intro().pressSkip);
  stepSeconds(0.25f);
  EXPECT_TRUE(loads.empty()) << "ends 0.3 s after the skip";
  // The skip ends the cutscene after a delay of 0.3 s: nothing has loaded at 0.25 s, and the
  // scenes are there at 0.35 s.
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

  // A held finger counts as a press in every frame. When the window closes after 3 s the next
  // frame opens it again, so Skip is visible at 3.1 s, unlike after the single key press above.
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
  // Each round takes 1 + 30 + 1 = 32 frames, so five rounds use 160 frames or about 2.7 s of the
  // 9.5 s. The 7 s that follow bring the total to about 9.7 s, just past the end.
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

// ---- The game's scenes ----

nlohmann::json readJson(const fs::path& file) {
  // A file that cannot be read is parsed as empty text. A parse error is reported with the file's
  // name but does not stop the caller, which gets whatever `j` holds.
  Json j;
  std::string error;
  EXPECT_TRUE(parseJsonText(Resources::readFile(file).value_or(""), j, error)) << file << ": " << error;
  return j;
}

TEST(FlowContentTest, TheBuildListFollowsTheSceneLayout) {
  const fs::path content(QT_CONTENT_DIR);
  const Json build = readJson(content / "build.json");
  const std::vector<std::string> scenes = build.at("scenes").get<std::vector<std::string>>();
  ASSERT_EQ(scenes.size(), 100u);
  EXPECT_EQ(scenes[0], "scenes/logo.json");
  EXPECT_EQ(scenes[1], "scenes/menu.json");
  EXPECT_EQ(scenes[2], "scenes/intro.json");
  for (int level = 1; level <= layout::kLevelCount; ++level) {
    const std::string& scene = scenes[layout::levelScene(level)];
    // Either form of the file name is accepted here, the one levelFileName gives by default and
    // the one with ".json".
    EXPECT_TRUE(scene == layout::levelFileName(level) || scene == layout::levelFileName(level, ".json")) << scene;
  }
  EXPECT_EQ(scenes[layout::spareScene(100)], "scenes/spare.json");
  for (int i = 0; i < layout::kArtSceneCount; ++i)
    EXPECT_EQ(scenes[layout::spareScene(100) + 1 + i], "scenes/art_" + std::to_string(i + 1) + ".json");
  EXPECT_EQ(scenes[layout::sharedScene(100)], "scenes/shared.json");
  for (const std::string& s : scenes) EXPECT_TRUE(fs::is_regular_file(content / s)) << s;
}

// Every text identifier of the scenes and prefabs, with the file it is used in.
void collectTextIds(const Json& j, const std::string& file, std::map<std::string, std::string>& ids) {
  // Walks the whole tree, since text ids can sit at any depth. emplace keeps the first entry, so
  // an id used in several files is reported with the file that was read first.
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      // An empty id is a template's, filled in where the template is placed.
      if (it.key() == "localTextID" && it->is_string() && !it->get<std::string>().empty())
        ids.emplace(it->get<std::string>(), file);
      collectTextIds(*it, file, ids);
    }
  } else if (j.is_array()) {
    for (const Json& e : j) collectTextIds(e, file, ids);
  }
}

TEST(FlowContentTest, EveryTextIdOfTheScenesHasItsTwelveTexts) {
  const fs::path content(QT_CONTENT_DIR);
  std::map<std::string, std::string> ids;
  for (const char* folder : {"scenes", "prefabs", "levels"})
    for (const auto& e : fs::directory_iterator(content / folder))
      if (e.path().extension() == ".json") collectTextIds(readJson(e.path()), e.path().filename().string(), ids);
  // Without this the test would pass without checking anything if the folders held no ids, for
  // instance after the key was renamed.
  ASSERT_FALSE(ids.empty());

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((content / "Resources" / "Localization.xml").c_str()));
  std::map<std::string, pugi::xml_node> table;
  for (pugi::xml_node n : doc.child("Localization").children()) table[n.attribute("id").value()] = n;
  const char* const languages[] = {"english", "chinese", "tchinese", "french", "italian", "german",
                                   "spanish", "russian", "polish", "portuguese", "korean", "japanese"};
  for (const auto& [id, file] : ids) {
    auto it = table.find(id);
    if (it == table.end()) {
      ADD_FAILURE() << file << ": text id " << id << " is not in Localization.xml";
      // Goes on with the next id, so one run lists all the missing ones.
      continue;
    }
    // pugixml returns an empty string for an attribute that does not exist, so this one comparison
    // catches both a missing language and an empty text.
    for (const char* language : languages)
      EXPECT_STRNE(it->second.attribute(language).value(), "") << id << " has no " << language << " text";
  }
}

class FlowScenesTest : public FlowTest {
protected:
  /// The lines logged but those about missing pictures and sounds, which come with the art.
  static std::string problems(const LogCapture& log) {
    // Keeps whole lines, so when the result is compared with an empty string a failure prints
    // exactly the messages that were not expected.
    std::string r, line;
    std::istringstream in(log.text());
    while (std::getline(in, line))
      if (line.find("Audio clip") == std::string::npos && line.find("no such picture") == std::string::npos) r += line + "\n";
    return r;
  }
  bool shown(const char* tag) {
    const Object* o = world.findWithTag(tag);
    return o && o->getComponent<CanvasGroup>()->alpha == 1;
  }
};

TEST_F(FlowScenesTest, TheFlowScenesLoadWithoutProblemsAndCarryWhatTheFlowLooksUp) {
  const fs::path content(QT_CONTENT_DIR);
  BuildList build;
  ASSERT_TRUE(build.load(content / "build.json"));
  // From here on the scenes come from the build list's files and no longer from the builders in
  // `scenes`.
  SceneFiles::install(build);
  struct Case {
    int index;
    std::vector<std::string> tags;
  };
  // The tags are those by which the flow finds its objects at run time: the cutscene, the
  // background of each art scene, and the fail and success menus of the shared scene 99.
  const Case cases[] = {{0, {}},           {2, {"Cutscene"}}, {93, {}},           {94, {"Scene"}},
                        {95, {"Scene"}},   {96, {"Scene"}},   {97, {"Scene"}},    {98, {"Scene"}},
                        {99, {"UIFail", "UISucceed"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(build.scene(c.index));
    // Created anew for every scene, before the load, so messages are charged to the scene that
    // caused them.
    LogCapture log;
    ASSERT_TRUE(world.loadSceneNow(c.index));
    step(2);
    EXPECT_EQ(problems(log), "");
    for (const std::string& tag : c.tags) EXPECT_NE(world.findWithTag(tag), nullptr) << tag;
    // Indices 94 to 98 are the art scenes. Each needs the "Grass1" object and a parallax component
    // with seven layers whose references all resolve.
    if (c.index >= 94 && c.index <= 98) {
      EXPECT_NE(world.find("Grass1"), nullptr) << "the swaying grass turns at Grass1";
      const TreePos* parallax = world.findWithTag("Scene")->getComponentInChildren<TreePos>();
      ASSERT_NE(parallax, nullptr);
      ASSERT_EQ(parallax->backgroundLayers.size(), 7u);
      for (const ObjectRef& layer : parallax->backgroundLayers) EXPECT_TRUE(layer);
    }
  }
}

// Every level's scene is its level file, in order.
TEST_F(FlowScenesTest, EveryLevelSceneIsItsLevelFile) {
  BuildList build;
  ASSERT_TRUE(build.load(fs::path(QT_CONTENT_DIR) / "build.json"));
  // levelOfScene turns the index back into a level number, so this checks the list from the scene
  // side; the test of the build list above goes from level to scene.
  for (int index = layout::kFirstLevelScene; index <= layout::kLastLevelScene; ++index)
    EXPECT_EQ(build.scene(index), layout::levelFileName(layout::levelOfScene(index))) << "build index " << index;
}

}  // namespace
}  // namespace flow_test
