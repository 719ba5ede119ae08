// World and level selection in the menu scene of content/, headless: the first-run state, the
// worlds and levels that open with progress, the strip's anchored positions and moves, the
// axis at the ends of the strip, "Submit" and taps, and the hand-over to the level selection.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/fresh_game.h"
#include "app/runner.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "flow/io_helper.h"
#include "flow/save_data.h"
#include "flow/ui_level_select.h"
#include "flow/ui_world.h"
#include "menus/read_local_file.h"
#include "menus/sound_manager.h"

using namespace engine;
using game::Level;
using game::SaveData;
using game::UILevelSelect;
using game::UIWorld;

namespace {
namespace fs = std::filesystem;

// The game's content with the sound clips the menus play, so that the recording backend
// hears them (the shipped content has no sounds yet).
fs::path contentWithSounds(const fs::path& dir) {
  // Resources is built as a real directory and its parts are linked or copied one by one, because
  // the clips added below would otherwise be written through a link into the source content. The
  // copies and links fail on a path that exists already, so dir has to be fresh for each call.
  const fs::path content(QT_CONTENT_DIR), c = dir / "content";
  fs::create_directories(c / "Resources" / "Sounds");
  fs::create_directories(c / "Resources" / "Musics");
  for (const char* entry : {"build.json", "config.json", "scenes", "prefabs", "anim", "levels", "art"})
    if (fs::exists(content / entry)) fs::create_directory_symlink(content / entry, c / entry);
  // Linked as a single file, since the directory around it is the test's own.
  fs::create_symlink(content / "Resources" / "Localization.xml", c / "Resources" / "Localization.xml");
  const fs::path wav = fs::path(QT_TEST_DATA_DIR) / "menus" / "Resources" / "Sounds" / "ButtonSound.wav";
  // Both names get the same audio: the tests tell clips apart by name, so the sound itself does
  // not matter.
  for (const char* name : {"ButtonSound.wav", "ButtonMove.wav"}) fs::copy_file(wav, c / "Resources" / "Sounds" / name);
  fs::copy_file(fs::path(QT_TEST_DATA_DIR) / "menus" / "Resources" / "Musics" / "NewBGM.wav", c / "Resources" / "Musics" / "NewBGM.wav");
  return c;
}

// Runs the real menu scene in a world stepped by hand. SetUp prepares content, data directory,
// language and input; a test then calls openMenu, which writes the save and loads the scene, and
// only after that are ui and levelsUI set. The remaining helpers read state through those two
// pointers.
class SelectionTest : public qt_test::FreshGameTest {
protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    // The content root has to be switched before the next line, which looks up build.json under
    // it.
    qt_test::useContent(contentWithSounds(dir));
    ASSERT_TRUE(build.load(Resources::contentRoot() / "build.json"));
    qt_test::useDataDir(dir);
    // The language is static state, and the tests compare titles with their English texts.
    game::ReadLocalFile::_nowLocalType = game::Local::English;
    world = std::make_unique<World>();
    SceneFiles::install(build);
    input = &world->system<InputSystem>().install<ManualInputBackend>();
  }
  void TearDown() override {
    // The world goes first, while the audio backend and the directories its objects may still use
    // are in place.
    world.reset();
    AudioBackend::install(nullptr);
    FreshGameTest::TearDown();
  }

  // Writes the save file with `completed` records completed (star 1) and record `selected`
  // selected, then opens the menu scene.
  void openMenu(int completed = 0, int selected = 0, std::vector<std::pair<int, int>> stars = {}) {
    // One entry for each record, where record = world * 15 + level - 1; record 19 is therefore
    // level 5 of world 1.
    std::vector<Level> levels(SaveData::kLevels);
    for (int i = 0; i < completed; ++i) levels[static_cast<size_t>(i)].star = 1;
    // Applied after the completed run, so an entry here overrides the star value 1 given above.
    for (auto [record, star] : stars) levels[static_cast<size_t>(record)].star = star;
    levels[static_cast<size_t>(selected)].select = true;
    // The save has to be on disk before the scene is loaded. It goes to dir, which SetUp made the
    // data directory.
    ASSERT_TRUE(game::IOHelper::SetData((dir / "GameData.sav").string(), levels));
    SaveData::ensureOne();
    ASSERT_TRUE(world->loadSceneNow(1));
    // The first frame runs before anything is looked up, so the tests see the menu after its
    // start-up work.
    steps(1);
    ui = findUI<UIWorld>("UIWorld");
    levelsUI = findUI<UILevelSelect>("UILevelSelect");
    ASSERT_TRUE(ui && levelsUI);
  }
  template <class T>
  T* findUI(const char* tag) {
    Object* o = world->findWithTag(tag);
    return o ? o->getComponent<T>() : nullptr;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world->step();
  }
  // Counts the recorded voices of a clip since the backend was installed. The number only grows,
  // so a test takes a baseline first and compares the difference.
  int soundsOf(const std::string& clip) const {
    int n = 0;
    for (const auto& v : rec.voices()) n += v.clip == clip;
    return n;
  }
  Object& picture(int world) { return *ui->_worlds[static_cast<size_t>(world)].worldImage; }
  bool locked(int world) { return picture(world).findChild("Lock")->activeSelf(); }
  // The panel is reached as the parent of the star text, so hiding it hides that counter too.
  Object* infoPanel(int world) { return ui->_worlds[static_cast<size_t>(world)].star->parent(); }
  std::string text(const ObjectRef& o) { return o->getComponent<Text>()->text; }
  float stripX() {
    auto* rect = ui->_container->getComponent<RectTransform>();
    // Brings the rect up to date with the transform before the anchored position is read.
    rect->sync();
    return rect->anchoredPosition.x;
  }
  // Half the width of the area the strip moves in. Expected strip positions are given relative to
  // it, so they hold for any canvas width.
  float parentHalfWidth() { return ui->object().parent()->getComponent<RectTransform>()->rect().width() * 0.5f; }
  // The parts of level button `n` (1 to 15) that are shown, as a string: "No New StarBack".
  std::string shown(int n) {
    const UILevelSelect::LevelButton& b = levelsUI->LB.at(static_cast<size_t>(n - 1));
    std::string r;
    // The order of this table fixes the order of the words in the result, so expected strings must
    // name the parts in the same order.
    const std::pair<const char*, const ObjectRef*> parts[] = {{"No", &b.l_No},           {"Lock", &b.l_Lock},
                                                              {"New", &b.l_New},         {"StarBack", &b.l_StarBack},
                                                              {"Star1", &b.l_Star1},     {"Star2", &b.l_Star2},
                                                              {"Star3", &b.l_Star3}};
    for (auto [name, part] : parts)
      if ((*part)->activeSelf()) r += (r.empty() ? "" : " ") + std::string(name);
    return r;
  }
  bool interactable(int n) { return levelsUI->buttons.at(static_cast<size_t>(n - 1))->getComponent<Button>()->interactable; }
  CanvasGroup& group(const char* tag) { return *world->findWithTag(tag)->getComponent<CanvasGroup>(); }

  // A member initializer, so the recording backend is already installed when SetUp runs and hears
  // the menu from its first frame.
  RecordingAudioBackend& rec = RecordingAudioBackend::installNew();
  BuildList build;
  std::unique_ptr<World> world;
  // Owned by the world, like the two components below; none of the three may be used once TearDown
  // has reset it.
  ManualInputBackend* input = nullptr;
  UIWorld* ui = nullptr;
  UILevelSelect* levelsUI = nullptr;
};

}  // namespace

TEST_F(SelectionTest, OnAFirstRunWorldZeroIsCentredWithItsFirstLevelNewAndTheRestClosed) {
  openMenu();
  EXPECT_EQ(ui->worldSelected, 0);
  // The strip is shifted so that the centre of picture 0, 310 from the strip's start, lies in the
  // middle of the parent.
  EXPECT_FLOAT_EQ(stripX(), parentHalfWidth() - 310);
  EXPECT_FLOAT_EQ(ui->containerTransform->anchoredPosition.y, 30);
  EXPECT_FALSE(locked(0));
  EXPECT_FLOAT_EQ(picture(0).getComponent<Image>()->color.w, 1.0f);
  for (int w = 1; w < 6; ++w) {
    SCOPED_TRACE("world " + std::to_string(w));
    EXPECT_TRUE(locked(w));
    EXPECT_FALSE(ui->_worlds[static_cast<size_t>(w)].unlocked);
    EXPECT_FLOAT_EQ(picture(w).getComponent<Image>()->color.w, 0.5f);
    // The scale tells whether a world is centred, not whether it is open: a closed world grows to
    // 1 once the strip stops on it. The alpha of 0.5 above is what marks it closed.
    EXPECT_FLOAT_EQ(picture(w).transform.localScale.x, 0.8f);
    EXPECT_FALSE(infoPanel(w)->activeSelf());
  }
  // 15 levels with up to 3 stars each make 45.
  EXPECT_EQ(text(ui->_worlds[0].star), "0 / 45");
  EXPECT_EQ(text(ui->_worlds[0].death), "0");
  EXPECT_TRUE(infoPanel(0)->activeSelf());
  EXPECT_FLOAT_EQ(picture(0).transform.localScale.x, 1.0f);
  EXPECT_EQ(ui->title->text, "Green Hills");

  EXPECT_EQ(levelsUI->levelCompleted, 0);
  // Completed levels, less 15 for each earlier world, plus the next one to play: 0 - 0 + 1.
  EXPECT_EQ(levelsUI->unlocked, 1);
  EXPECT_EQ(shown(1), "No New StarBack");
  EXPECT_EQ(text(levelsUI->LB[0].l_No), "1");
  EXPECT_TRUE(interactable(1));
  for (int n = 2; n <= 15; ++n) {
    EXPECT_EQ(shown(n), "Lock") << "level " << n;
    EXPECT_FALSE(interactable(n)) << "level " << n;
  }
  EXPECT_EQ(levelsUI->title->text, "Green Hills") << "the level selection shows the world selection's title";
}

TEST_F(SelectionTest, ProgressOpensWorldsAndLevelsOneAfterTheFurthestCompleted) {
  // Record 19 (world 1, level 5) completed: GetCompleteLevel is 20. Stars on a few records.
  openMenu(20, 19, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {20, 0}});
  // A world opens once all 15 levels of each world before it are done: 20 completed reach the 15
  // for world 1 but not the 30 for world 2.
  EXPECT_FALSE(locked(0));
  EXPECT_FALSE(locked(1));
  EXPECT_TRUE(locked(2));
  EXPECT_EQ(ui->worldSelected, 1) << "the world of the level entered last";
  // A record's star value is one more than the stars earned, 1 meaning completed without any. The
  // values 1, 2, 3 and 4 give 0 + 1 + 2 + 3 = 6, and the other completed records add nothing.
  EXPECT_EQ(text(ui->_worlds[0].star), "6 / 45");

  struct Case {
    int world, unlocked;
    std::vector<std::pair<int, std::string>> buttons;
  };
  // With 20 completed, world 0 gives 20 + 1 = 21, capped at 15; world 1 gives 20 - 15 + 1 = 6;
  // world 2 gives 20 - 30 + 1 = -9. There is no lower cap, and a value below 1 leaves all levels
  // locked.
  const Case cases[] = {
      {0, 15, {{1, "No StarBack"}, {2, "No StarBack Star1"}, {3, "No StarBack Star1 Star2"}, {4, "No StarBack Star1 Star2 Star3"}, {15, "No StarBack"}}},
      {1, 6, {{5, "No StarBack"}, {6, "No New StarBack"}, {7, "Lock"}}},
      {2, -9, {{1, "Lock"}, {15, "Lock"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("world " + std::to_string(c.world));
    // SetLevelButton takes the world from this static, so it has to be set before the redraw.
    UILevelSelect::_worldNo = c.world;
    levelsUI->SetLevelButton();
    EXPECT_EQ(levelsUI->unlocked, c.unlocked);
    for (const auto& [n, parts] : c.buttons) {
      EXPECT_EQ(shown(n), parts) << "level " << n;
      EXPECT_EQ(interactable(n), parts != "Lock") << "level " << n;
    }
  }
  // With no level open, pressing a level starts no fade.
  Animator* fade = world->findWithTag("BlackPanel")->getComponent<Animator>();
  // The loop ended on world 2, so level 1 is locked here.
  levelsUI->GoToLevel(1);
  EXPECT_FALSE(fade->IsInState("BlackPanelShow"));
  UILevelSelect::_worldNo = 1;
  levelsUI->SetLevelButton();
  // Level 6 is the last open one of world 1, the upper edge of what GoToLevel accepts.
  levelsUI->GoToLevel(6);
  EXPECT_EQ(UILevelSelect::_levelNo, 6);
  EXPECT_TRUE(fade->IsInState("BlackPanelShow"));
}

TEST_F(SelectionTest, AMoveSlidesTheStripToTheWorldsAnchoredPositionAndScalesThePictures) {
  openMenu(15);  // worlds 0 and 1 open
  group("UIWorld").interactable = true;
  // Pictures stand 620 apart, and the strip moves left to show later ones: half - 310 for world 0,
  // half - 930 for world 1, half - 1550 for world 2.
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(ui->_childrenPos[static_cast<size_t>(i)], parentHalfWidth() - (310 + 620.0f * i));

  struct Case {
    int to;
    bool open;
  };
  // A step to an open world, a step to a closed one, then a jump back over two worlds. The strip
  // stops on a closed world too, but its panel stays hidden and it cannot be submitted.
  for (const Case c : {Case{1, true}, Case{2, false}, Case{0, true}}) {
    SCOPED_TRACE("to world " + std::to_string(c.to));
    const int from = ui->worldSelected;
    ui->WorldButton(c.to);
    EXPECT_TRUE(ui->_centering);
    steps(1);
    // The flag lasts until the next frame takes up the request; the slide itself goes on after it
    // is cleared.
    EXPECT_FALSE(ui->_centering);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(infoPanel(i)->activeSelf()) << "info panels hide while the strip moves";
    EXPECT_EQ(ui->title->text, std::vector<std::string>({"Green Hills", "Windy Canyon", "Firefly Forest"})[static_cast<size_t>(c.to)]);
    steps(30);  // the 0.5 s tweens
    EXPECT_FLOAT_EQ(stripX(), ui->_childrenPos[static_cast<size_t>(c.to)]);
    EXPECT_FLOAT_EQ(picture(c.to).transform.localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(picture(from).transform.localScale.x, 0.8f);
    EXPECT_EQ(ui->previousID, c.to);
    EXPECT_EQ(infoPanel(c.to)->activeSelf(), c.open);
    EXPECT_EQ(ui->canSubmit, c.open);
  }
  EXPECT_FALSE(ui->showLS) << "a tap on another world only moves the strip";
}

TEST_F(SelectionTest, TheAxisMovesAWorldPerFrameAndAtTheEndsPlaysNothing) {
  // All six worlds are open, so nothing but the ends of the strip can stop a move.
  openMenu(90);
  ui->canMove = true;  // the default; the shipped menu turns it off and drives the strip by focus
  group("UIWorld").interactable = true;
  const int moves0 = soundsOf("ButtonMove");
  input->setAxis(InputAxis::Horizontal, -1);
  steps(3);
  EXPECT_EQ(ui->worldSelected, 0) << "axis left on world 0";
  EXPECT_EQ(soundsOf("ButtonMove"), moves0);

  input->setAxis(InputAxis::Horizontal, 0.05f);
  steps(2);
  EXPECT_EQ(ui->worldSelected, 0) << "the dead zone is strict";

  input->setAxis(InputAxis::Horizontal, 1);
  steps(3);
  EXPECT_EQ(ui->worldSelected, 3) << "one world per frame while held";
  // Two of these five frames move, from 3 to 5, and the other three push against the end. That
  // makes five moves in all, hence five sounds.
  steps(5);
  EXPECT_EQ(ui->worldSelected, 5);
  EXPECT_EQ(soundsOf("ButtonMove"), moves0 + 5) << "no sound for the frames at world 5";
  input->setAxis(InputAxis::Horizontal, 0);
  steps(40);
  EXPECT_FLOAT_EQ(stripX(), ui->_childrenPos[5]);
}

TEST_F(SelectionTest, SubmitOpensOnlyAnOpenCentredWorldWhileATapOpensAnyCentredWorld) {
  openMenu(0);
  CanvasGroup& worlds = group("UIWorld");
  CanvasGroup& levels = group("UILevelSelect");
  ui->canMove = true;
  worlds.interactable = true;
  worlds.alpha = 1;
  ui->WorldButton(1);
  steps(40);
  ASSERT_EQ(ui->worldSelected, 1);
  ASSERT_FALSE(ui->canSubmit);
  input->setKey(Key::Return, true);
  steps(1);
  // Released again so that the later press counts as a new one.
  input->setKey(Key::Return, false);
  EXPECT_FALSE(ui->showLS) << "Submit on a closed world";

  // A tap on the centred closed world opens its level selection, every level locked.
  ui->WorldButton(1);
  // The same call as at the start of the test now enters the world instead of moving the strip,
  // because world 1 is already centred.
  EXPECT_EQ(UILevelSelect::_worldNo, 1);
  int frames = 0;
  // The bound keeps a fade that never ends from hanging the test; the upper limit below then fails
  // it.
  while (ui->showLS && frames < 300) {
    steps(1);
    ++frames;
  }
  // Two seconds at 60 frames a second are 120 frames, with a little slack on both sides.
  EXPECT_GE(frames, 118);
  EXPECT_LE(frames, 126) << "about 1 s out and 1 s in";
  EXPECT_FLOAT_EQ(levels.alpha, 1);
  EXPECT_TRUE(levels.interactable && levels.blocksRaycasts);
  EXPECT_FLOAT_EQ(worlds.alpha, 0);
  // The faded-out group must also stop taking taps, or it would catch those meant for the level
  // buttons.
  EXPECT_FALSE(worlds.interactable || worlds.blocksRaycasts);
  EXPECT_EQ(levelsUI->unlocked, -14) << "0 - 15 + 1";
  EXPECT_EQ(shown(1), "Lock");
  EXPECT_EQ(levelsUI->title->text, "Windy Canyon");

  // Back to the worlds, then Submit on the open world 0 opens its levels.
  levelsUI->BackButton();
  for (frames = 0; levelsUI->showWorld && frames < 300; ++frames) steps(1);
  EXPECT_LE(frames, 126);
  EXPECT_FLOAT_EQ(worlds.alpha, 1);
  // World 1 is still centred after the return, so this tap moves the strip and opens nothing.
  ui->WorldButton(0);
  steps(40);
  ASSERT_TRUE(ui->canSubmit);
  input->setKey(Key::Return, true);
  steps(1);
  input->setKey(Key::Return, false);
  EXPECT_TRUE(ui->showLS);
  EXPECT_EQ(UILevelSelect::_worldNo, 0);
  // It was -14 for world 1, so a value of 1 shows that the buttons were drawn anew for world 0.
  EXPECT_EQ(levelsUI->unlocked, 1) << "redrawn through the menu root's SetLevelButton";
}
