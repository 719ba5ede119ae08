// The menus, headless: the panel cross-fade in both forms, the navigation base, the pressed
// button and its sounds, the main menu with the agreement, the language panel, credits links,
// remote and keyboard hints, keyboard and gamepad focus, the options panel, the pause on
// focus loss, in the menu scene of content/ where it matters,
// and the texts the menus use.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../support/fresh_game.h"
#include "app/runner.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/notices.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/device_services.h"
#include "engine/platform/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "flow/io_helper.h"
#include "flow/save_data.h"
#include "flow/ui_manager.h"
#include "menus/button_base.h"
#include "menus/button_sound.h"
#include "menus/data.h"
#include "menus/desktop_link.h"
#include "menus/key_bindings.h"
#include "menus/localization.h"
#include "menus/menu_config.h"
#include "menus/menu_focus.h"
#include "menus/notice_banner.h"
#include "menus/panel_fade.h"
#include "menus/read_local_file.h"
#include "menus/remote_or_keyboard.h"
#include "menus/sound_manager.h"
#include "menus/ui_base.h"
#include "menus/language_pick.h"
#include "menus/ui_language.h"
#include "menus/ui_main.h"
#include "flow/ui_world.h"
#include "menus/ui_menu.h"
#include "menus/ui_options.h"
#include "player/character_status.h"

using namespace engine;
using game::FadeForm;
using game::KeyBindings;
using game::Level;
using game::SaveData;

namespace {
namespace fs = std::filesystem;

// One short button sound and one music clip from the test data stand in for all the clips that the
// tests listen for.
const fs::path kSounds = fs::path(QT_TEST_DATA_DIR) / "menus" / "Resources";

// The game's content with the sound clips the menus play, so that the recording backend hears
// them (the shipped content has no sounds yet), and a configuration the test may replace.
fs::path contentWithSounds(const fs::path& dir) {
  const fs::path content(QT_CONTENT_DIR), c = dir / "content";
  fs::create_directories(c / "Resources" / "Sounds");
  fs::create_directories(c / "Resources" / "Musics");
  // The large folders are linked, not copied, and an entry that does not exist is passed over.
  // Tests must not write below these links, since that would change the real content.
  for (const char* entry : {"build.json", "scenes", "prefabs", "anim", "levels", "art"})
    if (fs::exists(content / entry)) fs::create_directory_symlink(content / entry, c / entry);
  // The configuration is a true copy because the links test overwrites it; through a link that
  // write would land in the shipped file.
  fs::copy_file(content / "config.json", c / "config.json");
  fs::create_symlink(content / "Resources" / "Localization.xml", c / "Resources" / "Localization.xml");
  // One recording is stored under three names. The tests tell sounds apart by clip name alone, so
  // the audio itself may be the same.
  for (const char* name : {"ButtonSound", "ButtonMove", "Cancel"})
    fs::copy_file(kSounds / "Sounds" / "ButtonSound.wav", c / "Resources" / "Sounds" / (std::string(name) + ".wav"));
  fs::copy_file(kSounds / "Musics" / "NewBGM.wav", c / "Resources" / "Musics" / "NewBGM.wav");
  return c;
}

// A menu panel for tests: a UIBase that counts its steps.
class ProbeMenu : public game::UIBase {
public:
  int plus = 0, minus = 0, submits = 0;
  void SetHPlus() override { ++plus; }
  void SetHMinus() override { ++minus; }
  void SubmitButton() override {
    // Counts the submit and then runs the base version, so that the tests can also check what the
    // base does with it: the showLS flag and the button sound.
    ++submits;
    UIBase::SubmitButton();
  }
};

// A click target for buttons. It is registered with an operation named "Click", which lets a
// ButtonCall reach it by name as the calls stored in a scene do.
class Clicks : public Component {
public:
  int count = 0;
  void Click() { ++count; }
};

// Runs the menus headless, with recorded audio, hand-fed input and a folder of its own for
// content, save file and settings. SetUp prepares the content first, then reads the build list
// from it and makes the world last. A test opens the menu or a level, or builds panels by hand,
// then feeds input and steps frame by frame. freshWorld starts over within a test, but keeps the
// files on disk, the settings and the recorded sounds.
class MenusTest : public qt_test::FreshGameTest {
protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    Registry::instance().add<ProbeMenu>("MenusTestProbeMenu").base<game::UIBase>();
    Registry::instance().add<Clicks>("MenusTestClicks").op("Click", &Clicks::Click);
    qt_test::useContent(contentWithSounds(dir));
    // The list is read through the content root, so the content folder has to be in place first.
    ASSERT_TRUE(build.load(Resources::contentRoot() / "build.json"));
    // The save file and settings.json live directly in `dir`, which is where several tests write
    // damaged or hand-edited versions of them.
    qt_test::useDataDir(dir);
    DeviceServices::install(nullptr);
    game::ReadLocalFile::_nowLocalType = game::Local::English;
    freshWorld();
  }
  // A new world (the one before it goes first: one world at a time).
  void freshWorld() {
    // Assigning the new world straight away would construct it while the old one still lives, so
    // the old one is destroyed explicitly first.
    world.reset();
    game::SoundManager::resetClassState();
    world = std::make_unique<World>();
    // Installs the unchanged build list again, which also undoes the replacement that openLevel
    // makes.
    SceneFiles::install(build);
    // The input backend belongs to the world, so this pointer has to be renewed with each world;
    // one kept from the world before would dangle.
    input = &world->system<InputSystem>().install<ManualInputBackend>();
  }
  void TearDown() override {
    // The world goes before the services and the audio backend, so that its components are gone by
    // the time those are taken away.
    world.reset();
    DeviceServices::install(nullptr);
    AudioBackend::install(nullptr);
    FreshGameTest::TearDown();
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) world->step();
  }
  // Presses key `k` for one frame.
  void press(Key k) {
    // The key is down for one frame and up for the next, so a press takes two frames in all. The
    // second frame lets two presses of the same key in a row count as two.
    input->setKey(k, true);
    steps(1);
    input->setKey(k, false);
    steps(1);
  }
  int soundsOf(const std::string& clip) const {
    // Counts the voices recorded so far under that clip name. Tests that have already caused
    // sounds take the count first and compare against it.
    int n = 0;
    for (const auto& v : rec.voices()) n += v.clip == clip;
    return n;
  }

  // The menu scene of content/ over a save file with `completed` records completed.
  void openMenu(int completed = 0) {
    // The first `completed` records get one star, which is what counts as completed, so
    // openMenu(1) finishes level 1 only. The argument must not exceed SaveData::kLevels.
    std::vector<Level> levels(SaveData::kLevels);
    for (int i = 0; i < completed; ++i) levels[static_cast<size_t>(i)].star = 1;
    levels[0].select = true;
    // The save file is written before SaveData comes into being, so that it is this file that gets
    // loaded.
    ASSERT_TRUE(game::IOHelper::SetData((dir / "GameData.sav").string(), levels));
    SaveData::ensureOne();
    ASSERT_TRUE(world->loadSceneNow(1));
    steps(1);
  }
  // A level with its in-level panels: a plain scene in the first level's slot (the level format
  // is not what is tested here) and the shared scene over it.
  void openLevel() {
    BuildList levels;
    // Only entry 3, the scene of level 1, is swapped. The number of scenes stays the same, so the
    // last index still means the shared scene.
    for (int i = 0; i < build.count(); ++i) levels.add(i == 3 ? "scenes/spare.json" : build.scene(i));
    SceneFiles::install(levels);
    // A failed ASSERT leaves only this helper, not the test that called it, which is why callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(world->loadSceneNow(3));
    ASSERT_TRUE(world->loadSceneNow(world->sceneCount() - 1, true));
    steps(2);
  }
  // By path from a root, inactive objects included.
  Object& find(const std::string& path) {
    // Only the part before the first slash is looked up in the world; the rest goes to that root
    // as one path. "Menu/MainMenu/Start" becomes the root "Menu" and the child path
    // "MainMenu/Start".
    const size_t slash = path.find('/');
    Object* o = world->find(path.substr(0, slash));
    if (o && slash != std::string::npos) o = o->findChild(path.substr(slash + 1));
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  CanvasGroup& group(const std::string& path) { return *find(path).getComponent<CanvasGroup>(); }
  // A mouse click at the centre of the object at `path`.
  void click(const std::string& path) {
    const auto corners = find(path).getComponent<RectTransform>()->screenCorners();
    // The mean of the four corners is the centre even when the rectangle is turned. Press and
    // release come in separate frames at the same point, which makes a click.
    const Vec2 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    input->setMouse(centre, true);
    steps(1);
    input->setMouse(centre, false);
    steps(1);
  }
  std::string label(const std::string& path) { return find(path).getComponent<Text>()->text; }
  game::FocusPanel* panelOnScreen() { return world->system<game::MenuFocus>().panelOnScreen(); }
  std::string focused() {
    game::FocusPanel* p = panelOnScreen();
    // Gives an empty string when no focus panel is on screen or the panel has no focused element,
    // so a comparison fails instead of crashing.
    return p && p->focused ? p->focused->path() : "";
  }
  // Steps until `done` holds (at most `limit` frames); returns the frames it took.
  template <class F>
  int stepUntil(F done, int limit = 400) {
    // Returns 0 if the condition already holds and `limit` if it was not met in time. Running out
    // is no failure by itself, so callers check the count or test the outcome afterwards.
    int n = 0;
    while (!done() && n < limit) {
      steps(1);
      ++n;
    }
    return n;
  }

  // A canvas with two panels tagged "PanelA" (shown) and "PanelB" (hidden), as the menus have.
  Object& panel(const char* name, const char* tag, bool shown, Object& parent) {
    Object& o = world->createObject(name, &parent);
    o.tag = tag;
    auto* r = o.addComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the panel over its whole parent.
    r->anchorMin = Vec2(0);
    r->anchorMax = Vec2(1);
    r->sizeDelta = Vec2(0);
    auto* g = o.addComponent<CanvasGroup>();
    // A shown panel is opaque, takes input and stops the pointer; a hidden one does none of these.
    // The cross-fade moves a panel between these two states.
    g->alpha = shown ? 1.0f : 0.0f;
    g->interactable = g->blocksRaycasts = shown;
    o.addComponent(*Registry::instance().find("ShowNHide"));
    return o;
  }
  Object& canvas() {
    Object& c = world->createObject("Canvas");
    c.addComponent<RectTransform>();
    c.addComponent<Canvas>();
    return c;
  }

  // Shows the focus panel `o` and walks its focus graph from its first element: every element
  // is reached, and every move lands on an element that lies the pressed way on the screen.
  void walkFocus(Object& o) {
    SCOPED_TRACE(o.path());
    o.setActive(true);
    CanvasGroup& g = *o.getComponent<CanvasGroup>();
    // The panel is forced into its shown state without a fade, and one frame is run before its
    // elements are collected.
    g.alpha = 1;
    g.interactable = g.blocksRaycasts = true;
    steps(1);
    auto* panel = o.getComponent<game::FocusPanel>();
    ASSERT_NE(panel, nullptr);
    const std::vector<Object*> elements = game::MenuFocus::elementsOf(*panel);
    ASSERT_FALSE(elements.empty());
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    auto centre = [](Object& e) {
      const auto c = e.getComponent<RectTransform>()->screenCorners();
      return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    };
    std::set<Object*> reached{elements.front()};
    std::vector<Object*> todo{elements.front()};
    while (!todo.empty()) {
      Object* from = todo.back();
      todo.pop_back();
      for (const auto& d : dirs) {
        Object* to = game::MenuFocus::nearest(elements, *from, d[0], d[1]);
        // No neighbour that way is a valid answer at the edge of a panel, so it is not counted as
        // a failure.
        if (!to) continue;
        const Vec2 step = centre(*to) - centre(*from);
        // The dot product of the pressed direction and the way between the centres is positive
        // when the move goes the pressed way. Pressing down, (0,-1), with the target at (30,-40)
        // from here gives 40; a target above would give a negative number.
        EXPECT_GT(step.x * static_cast<float>(d[0]) + step.y * static_cast<float>(d[1]), 0.0f)
            << from->path() << " moved (" << d[0] << "," << d[1] << ") to " << to->path();
        // An element is queued only when it is found for the first time, so the walk ends even
        // though moves lead back and forth.
        if (reached.insert(to).second) todo.push_back(to);
      }
    }
    for (Object* e : elements) EXPECT_TRUE(reached.count(e)) << e->path() << " cannot be reached";
  }

  // Installed while the fixture is constructed, so the recording backend is in place before SetUp
  // makes the first world.
  RecordingAudioBackend& rec = RecordingAudioBackend::installNew();
  BuildList build;
  std::unique_ptr<World> world;
  ManualInputBackend* input = nullptr;
};

}  // namespace

// ---- the panel cross-fade ----

TEST_F(MenusTest, TheCrossFadeTakesAboutASecondEachWayInBothForms) {
  for (FadeForm form : {FadeForm::First, FadeForm::Second}) {
    SCOPED_TRACE(form == FadeForm::First ? "first form" : "second form");
    freshWorld();
    Object& root = canvas();
    Object& a = panel("A", "PanelA", true, root);
    Object& b = panel("B", "PanelB", false, root);
    CanvasGroup& own = *a.getComponent<CanvasGroup>();
    CanvasGroup& target = *b.getComponent<CanvasGroup>();
    steps(1);
    // showSpeed is the alpha change per frame, so one deltaTime makes a full fade last about a
    // second. The fade step changes it as it goes.
    float showSpeed = Time::deltaTime();
    bool flag = true;
    // -1 means not seen yet; each of the three records the first frame in which its event is
    // observed.
    int outAt = -1, interactiveAt = -1, hiddenAt = -1, frame = 0;
    // The limit is well above the roughly 124 frames expected, and it ends the loop if the fade
    // never clears its flag.
    while (flag && frame < 300) {
      steps(1);
      ++frame;
      game::PanelFadeStep(a, "PanelB", showSpeed, flag, form);
      EXPECT_FALSE(own.interactable) << "not interactive from the first step";
      if (outAt < 0 && own.alpha == 0) outAt = frame;
      if (interactiveAt < 0 && target.interactable) interactiveAt = frame;
      if (hiddenAt < 0 && !own.blocksRaycasts) hiddenAt = frame;
      if (frame == 1) {
        EXPECT_FLOAT_EQ(own.alpha, 1 - Time::deltaTime());
      }
    }
    EXPECT_NEAR(outAt, 60, 1);
    EXPECT_NEAR(frame, 124, 3) << "about one second out, one second in";
    EXPECT_FLOAT_EQ(target.alpha, 1);
    EXPECT_TRUE(target.interactable && target.blocksRaycasts) << "the target was sent Show";
    EXPECT_LE(showSpeed, 0);
    EXPECT_GT(showSpeed, -2 * Time::deltaTime()) << "the next hand-over starts at once";
    // The forms differ in when the panels change hands. In the second, the old panel lets the
    // pointer through once it is transparent, near frame 60, and the new one takes input about 33
    // frames later. In the first, both happen in the last frame.
    if (form == FadeForm::Second) {
      EXPECT_NEAR(interactiveAt, outAt + 33, 2) << "takes input once past alpha 0.5";
      EXPECT_EQ(hiddenAt, outAt) << "hidden as soon as it is transparent";
    } else {
      EXPECT_EQ(interactiveAt, frame) << "takes input only when shown";
      EXPECT_EQ(hiddenAt, frame) << "hidden at the end";
    }
  }
}

TEST_F(MenusTest, ACrossFadeToAShownPanelEndsAtOnceAndOneToAMissingTagDoesNotStart) {
  Object& root = canvas();
  Object& a = panel("A", "PanelA", true, root);
  Object& b = panel("B", "PanelB", true, root);
  steps(1);
  float showSpeed = Time::deltaTime();
  bool flag = true;
  // The target is already opaque, so a single step reports completion, clears the flag and leaves
  // the target taking input.
  EXPECT_TRUE(game::PanelFadeStep(a, "PanelB", showSpeed, flag));
  EXPECT_FALSE(flag);
  EXPECT_TRUE(b.getComponent<CanvasGroup>()->interactable);

  flag = true;
  // The finished fade above took input away from this panel, so it is given back by hand;
  // otherwise the last check could not show that a missing tag leaves the panel alone.
  a.getComponent<CanvasGroup>()->interactable = true;
  EXPECT_FALSE(game::PanelFadeStep(a, "NoSuchTag", showSpeed, flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(a.getComponent<CanvasGroup>()->interactable);
}

// ---- the navigation base ----

TEST_F(MenusTest, TheBaseStepsOnlyBeyondTheDeadZoneAndARefusedSubmitSwallowsCancel) {
  Object& root = canvas();
  Object& o = panel("Menu", "PanelA", true, root);
  auto* menu = static_cast<ProbeMenu*>(o.addComponent(*Registry::instance().find("MenusTestProbeMenu")));
  menu->buttons = {root, o};
  steps(1);
  // maxButton is the index of the last button, so two buttons give 1.
  EXPECT_EQ(menu->maxButton, 1);
  EXPECT_FLOAT_EQ(menu->showSpeed, Time::deltaTime());

  // The dead zone includes its edge: 0.05 does nothing in either direction, while 0.06 is already
  // a step. The counters are cleared for each case because the menu lives through all of them.
  const struct {
    float axis;
    int plus, minus;
  } cases[] = {{0.05f, 0, 0}, {-0.05f, 0, 0}, {0.06f, 1, 0}, {-0.5f, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("axis " + std::to_string(c.axis));
    menu->plus = menu->minus = 0;
    input->setAxis(InputAxis::Horizontal, c.axis);
    steps(1);
    EXPECT_EQ(menu->plus, c.plus);
    EXPECT_EQ(menu->minus, c.minus);
  }
  input->setAxis(InputAxis::Horizontal, 0);

  // Return and Escape go down in the same frame while submitting is not allowed. The refused
  // submit uses up that frame, so Escape must not open the menu, and no sound is played.
  menu->canSubmit = false;
  input->setKey(Key::Return, true);
  input->setKey(Key::Escape, true);
  steps(1);
  input->setKey(Key::Return, false);
  input->setKey(Key::Escape, false);
  steps(1);
  EXPECT_EQ(menu->submits, 0);
  EXPECT_FALSE(menu->showMenu) << "the Cancel of that frame is ignored";
  EXPECT_EQ(soundsOf("ButtonSound"), 0);

  menu->canSubmit = true;
  press(Key::Return);
  EXPECT_EQ(menu->submits, 1);
  EXPECT_TRUE(menu->showLS);
  EXPECT_EQ(soundsOf("ButtonSound"), 1);
  press(Key::Escape);
  EXPECT_TRUE(menu->showMenu);

  // showMenu stays set once Escape has been read, so it is cleared by hand before checking that a
  // panel without input ignores the key.
  menu->showMenu = false;
  o.getComponent<CanvasGroup>()->interactable = false;
  press(Key::Escape);
  EXPECT_FALSE(menu->showMenu) << "a panel that takes no input reads none";
}

TEST_F(MenusTest, APressedButtonShrinksOnUnscaledTimeAndSpringsBackWithItsSoundWhereverReleased) {
  Object& root = canvas();
  Object& o = world->createObject("Button", &root);
  auto* rect = o.addComponent<RectTransform>();
  rect->sizeDelta = Vec2(200, 100);
  o.addComponent<Image>();
  auto* clicks = static_cast<Clicks*>(o.addComponent(*Registry::instance().find("MenusTestClicks")));
  auto* button = o.addComponent<game::ButtonBase>();
  ButtonCall call;
  call.target = o;
  call.op = "Click";
  button->onClick.push_back(call);
  steps(1);
  ASSERT_EQ(button->target.get(), &o);
  // Around (640, 360) the button of 200 by 100 reaches from 540 to 740 across and from 310 to 410
  // upwards, so (10, 10) is clear of it.
  const Vec2 centre(640, 360), outside(10, 10);

  Time::setTimeScale(0);  // the feedback runs on unscaled time
  input->setMouse(centre, true);
  steps(7);
  EXPECT_FLOAT_EQ(o.transform.localScale.x, game::ButtonBase::kPressedScale);
  // The time scale is global, so it is set back as soon as the pressed scale has been checked.
  Time::setTimeScale(1);

  // Released outside: no click, but the spring and the sound.
  input->setMouse(outside, true);
  steps(1);
  input->setMouse(outside, false);
  float highest = 0;
  // The spring overshoots and then settles, so the highest scale is collected along the way; the
  // end value alone would not show the overshoot.
  for (int i = 0; i < 24; ++i) {
    steps(1);
    highest = std::max(highest, o.transform.localScale.x);
  }
  EXPECT_GT(highest, 1.0f) << "springs past 1";
  EXPECT_FLOAT_EQ(o.transform.localScale.x, 1.0f);
  EXPECT_EQ(soundsOf("ButtonSound"), 1);
  EXPECT_EQ(clicks->count, 0);

  // A press during the spring starts from the scale reached.
  input->setMouse(centre, true);
  steps(1);
  input->setMouse(centre, false);
  steps(4);
  const float during = o.transform.localScale.x;
  input->setMouse(centre, true);
  steps(1);
  // One frame after the new press the scale must still be close to where the spring had brought
  // it. Starting again from 1 or from the pressed scale would show as a jump.
  EXPECT_LT(std::abs(o.transform.localScale.x - during), 0.1f);
  input->setMouse(centre, false);
  steps(1);
  // Three presses were made, but the first was released outside: two clicks and three sounds.
  EXPECT_EQ(clicks->count, 2);
  EXPECT_EQ(soundsOf("ButtonSound"), 3);
}

TEST_F(MenusTest, ButtonSoundPlaysTheClipOfItsNumberOrTheOneItLastHeld) {
  Object& o = world->createObject("Sounds");
  auto* source = o.addComponent<AudioSource>();
  // Keeps the source from playing by itself at the start, so that the voices recorded here come
  // from PlayBtnSound.
  source->playOnAwake = false;
  auto* sounds = o.addComponent<game::ButtonSound>();
  sounds->move = AudioClip::load("Sounds/ButtonMove");
  sounds->confirm = AudioClip::load("Sounds/ButtonSound");
  sounds->cancel = AudioClip::load("Sounds/Cancel");
  steps(1);
  // The order matters. 5 names no clip, so the source plays what it held last, which is "Cancel"
  // from the case before it.
  const std::pair<int, const char*> cases[] = {{0, "ButtonMove"}, {1, "ButtonSound"}, {2, "Cancel"}, {5, "Cancel"}};
  for (auto [number, clip] : cases) {
    SCOPED_TRACE(number);
    sounds->PlayBtnSound(number);
    ASSERT_FALSE(rec.voices().empty());
    EXPECT_EQ(rec.voices().back().clip, clip);
  }
}

// ---- the main menu ----

TEST_F(MenusTest, TheAgreementShowsOnEveryVisitUntilALevelIsCompleted) {
  openMenu(0);
  EXPECT_TRUE(find("Menu/Agreement").activeSelf());
  EXPECT_FALSE(find("Menu/MainMenu").activeSelf());
  EXPECT_EQ(soundsOf("NewBGM"), 1) << "the menu music";
  // Agree, then come back to the menu: still no level completed.
  find("Menu/Agreement").sendMessage("Click_AgreementYes");
  steps(70);
  // Reloads the menu scene in the same world, as a player returning to it would. Agreeing is not
  // remembered; only a completed level keeps the agreement away.
  ASSERT_TRUE(world->loadSceneNow(1));
  steps(1);
  EXPECT_TRUE(find("Menu/Agreement").activeSelf());
  EXPECT_EQ(soundsOf("NewBGM"), 1) << "the music goes on";

  // The second half needs a save file with a completed level, and that file is read when a new
  // SaveData is made, hence the new world.
  freshWorld();
  openMenu(1);
  EXPECT_FALSE(find("Menu/Agreement").activeSelf());
  EXPECT_TRUE(find("Menu/MainMenu").activeSelf());
}

TEST_F(MenusTest, APressOnTheAgreementLocksItAtOnceAndTheMenuRisesInHalfASecondLater) {
  openMenu(0);
  CanvasGroup& agreement = group("Menu/Agreement");
  Object& main = find("Menu/MainMenu");
  Text& title = *find("Menu/MainMenu/Title").getComponent<Text>();
  auto* clicks = find("Menu/Agreement/Agree").getComponent<Button>();
  // The click is delivered directly and no frame follows, so the next two checks see what the call
  // itself did. A lock that came only with the next frame would fail them.
  clicks->onPointerClick({});
  EXPECT_FALSE(agreement.interactable) << "at once";
  EXPECT_FALSE(clicks->isInteractable()) << "no second press reaches it";
  // Thirty frames are half a second, the time before the menu starts to rise. It needs about as
  // long again to become opaque, and the title is checked after thirty frames more.
  steps(30);
  EXPECT_FALSE(find("Menu/Agreement").activeSelf());
  EXPECT_TRUE(main.activeSelf());
  CanvasGroup& menu = *main.getComponent<CanvasGroup>();
  EXPECT_TRUE(menu.interactable) << "takes input while it fades in";
  EXPECT_LT(menu.alpha, 0.1f);
  EXPECT_LT(title.color.w, 0.1f);
  EXPECT_NEAR(title.getComponent<RectTransform>()->anchoredPosition.y, game::UIMenu::kTitleStartY, 2);
  steps(31);
  EXPECT_FLOAT_EQ(menu.alpha, 1);
  steps(30);
  EXPECT_FLOAT_EQ(title.color.w, 1);
  EXPECT_FLOAT_EQ(title.getComponent<RectTransform>()->anchoredPosition.y, game::UIMenu::kTitleEndY);

  // Each activation starts the title over.
  main.setActive(false);
  main.setActive(true);
  EXPECT_FLOAT_EQ(title.color.w, 0);
  EXPECT_FLOAT_EQ(title.getComponent<RectTransform>()->anchoredPosition.y, game::UIMenu::kTitleStartY);
}

TEST_F(MenusTest, DisagreeingLeadsToQuittingOrBackToTheAgreementByPointerAndKeys) {
  openMenu(0);
  Object& agreement = find("Menu/Agreement");
  CanvasGroup& disagree = group("Menu/Disagree");
  // By the pointer: Disagree, then Back on the disagree panel.
  click("Menu/Agreement/Disagree");
  // A panel fully shown is the signal that the switch is over; keys pressed earlier could fall
  // into the fade.
  stepUntil([&] { return disagree.alpha == 1; });
  EXPECT_FALSE(agreement.activeSelf());
  EXPECT_TRUE(disagree.blocksRaycasts) << "the panel a switch shows takes the pointer";
  EXPECT_EQ(focused(), "Menu/Disagree/Back") << "and the keys";
  click("Menu/Disagree/Back");
  stepUntil([&] { return agreement.activeSelf() && group("Menu/Agreement").alpha == 1; });
  EXPECT_FALSE(find("Menu/Disagree").activeSelf());
  // By the keys: Enter on Disagree (the click left the focus there); Escape goes back; again,
  // then left to Quit and Enter.
  EXPECT_EQ(focused(), "Menu/Agreement/Disagree");
  press(Key::Return);
  stepUntil([&] { return disagree.alpha == 1; });
  press(Key::Escape);
  stepUntil([&] { return group("Menu/Agreement").alpha == 1; });
  EXPECT_TRUE(agreement.activeSelf());
  // Enter and Escape have led to the disagree panel and back by now, and neither path may have
  // asked the game to quit.
  EXPECT_FALSE(DeviceServices::current().quitRequested());
  press(Key::Return);
  stepUntil([&] { return disagree.alpha == 1; });
  press(Key::Left);
  EXPECT_EQ(focused(), "Menu/Disagree/Quit");
  press(Key::Return);
  EXPECT_TRUE(DeviceServices::current().quitRequested());
}

TEST_F(MenusTest, EscapeOnTheMainMenuAsksWhetherToQuitAndItsQuitButtonAsksToo) {
  openMenu(1);
  CanvasGroup& main = group("Menu/MainMenu");
  CanvasGroup& question = group("Menu/QuitConfirm");
  press(Key::Escape);
  stepUntil([&] { return question.alpha == 1; });
  EXPECT_EQ(focused(), "Menu/QuitConfirm/Cancel") << "the safe answer is focused";
  EXPECT_EQ(label("Menu/QuitConfirm/Text"), "Quit the game?");
  press(Key::Escape);
  // Alpha alone is not enough to wait for, since the panel could be opaque before it takes input
  // and the next press would then be lost.
  stepUntil([&] { return main.alpha == 1 && main.interactable; });
  EXPECT_FALSE(DeviceServices::current().quitRequested());
  EXPECT_EQ(focused(), "Menu/MainMenu/Start");
  click("Menu/MainMenu/Quit");
  stepUntil([&] { return question.alpha == 1; });
  click("Menu/QuitConfirm/Cancel");
  stepUntil([&] { return main.alpha == 1 && main.interactable; });
  EXPECT_FALSE(DeviceServices::current().quitRequested());
  press(Key::Escape);
  stepUntil([&] { return question.alpha == 1; });
  click("Menu/QuitConfirm/Quit");
  EXPECT_TRUE(DeviceServices::current().quitRequested());
}

TEST_F(MenusTest, MainMenuButtonsHandOverToTheirPanelsAndEachComesBack) {
  openMenu(1);
  const struct {
    const char* button;
    const char* panel;
    const char* back;
  } cases[] = {{"Start", "Menu/Worlds", "Menu/Worlds/Back"},
               {"Credits", "Menu/Credits", "Menu/Credits/Back"},
               {"Language", "Menu/Language", "Menu/Language/Back"}};
  CanvasGroup& main = group("Menu/MainMenu");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Runs the button's calls directly, without a pointer, so what is measured is the hand-over
    // and not the press.
    find(std::string("Menu/MainMenu/") + c.button).getComponent<Button>()->invokeClick();
    CanvasGroup& target = group(c.panel);
    EXPECT_NEAR(stepUntil([&] { return target.alpha == 1; }), 125, 5) << "about 1 s out and 1 s in";
    EXPECT_TRUE(target.interactable);
    EXPECT_FLOAT_EQ(main.alpha, 0);
    EXPECT_FALSE(main.blocksRaycasts);
    find(c.back).getComponent<Button>()->invokeClick();
    steps(1);
    EXPECT_FALSE(target.interactable) << "the panel takes no press from the first step of its hand-over";
    // stepUntil gives up only at 400, so a result below 130 also proves that the main menu did
    // come back.
    EXPECT_LT(stepUntil([&] { return main.alpha == 1 && main.interactable; }), 130);
  }
}

TEST_F(MenusTest, TheFourLinksOpenTheConfiguredAddressesAndABadOneIsRefused) {
  auto services = std::make_unique<RecordingServices>();
  RecordingServices& rs = *services;
  DeviceServices::install(std::move(services));
  openMenu(1);
  // The expected addresses come from the shipped configuration, so changing one there does not
  // break the test.
  const nlohmann::json config = nlohmann::json::parse(std::ifstream(fs::path(QT_CONTENT_DIR) / "config.json"));
  find("Menu").sendMessage("Click_PrivacyPolicy");
  find("Menu").sendMessage("Click_UserAgreement");
  find("Menu/Credits").sendMessage("Click_QQGroup");
  find("Menu/Credits").sendMessage("Click_Steam");
  ASSERT_EQ(rs.launched.size(), 4u);
  // In the order of the four messages sent above. The address is the last argument of each
  // recorded launch.
  const char* members[] = {"privacyPolicyUrl", "userAgreementUrl", "chatGroupUrl", "storePageUrl"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rs.launched[i].back(), config.at(members[i]).get<std::string>());

  // This writes to the copy in the test's content folder. One address now has a scheme that is not
  // allowed and the other is missing; both are refused with a message, and the number of launches
  // stays at four.
  std::ofstream(Resources::contentRoot() / "config.json") << R"({"privacyPolicyUrl": "file:///etc/passwd"})";
  LogCapture log;
  find("Menu").sendMessage("Click_PrivacyPolicy");
  find("Menu").sendMessage("Click_UserAgreement");
  EXPECT_EQ(rs.launched.size(), 4u);
  EXPECT_TRUE(log.contains("only http and https")) << log.text();
  EXPECT_TRUE(log.contains("userAgreementUrl")) << log.text();
}

// ---- the language panel ----

TEST_F(MenusTest, TheCurrentLanguagesButtonIsMarkedByItsExactName) {
  struct Case {
    game::Local current;
    int selected;
    bool marked;
  };
  // Buttons: "French" (with an e, never a language), "Franch", "English".
  for (const Case& c : {Case{game::Local::Franch, 1, true}, Case{game::Local::English, 2, true}, Case{game::Local::German, 0, false}}) {
    SCOPED_TRACE(std::string(game::localName(c.current)));
    freshWorld();
    game::ReadLocalFile::_nowLocalType = c.current;
    Object& root = canvas();
    Object& p = panel("Languages", "UISetting", true, root);
    auto* ui = p.addComponent<game::UILanguage>();
    // An unusual value set before the component starts. If a button matches the current language
    // it is left alone; if none does, as with German here, it becomes Time::deltaTime().
    ui->showSpeed = 0.5f;
    for (const char* name : {"French", "Franch", "English"}) {
      Object& marker = world->createObject(std::string(name) + "Marker", &p);
      marker.setActive(false);
      ui->langButtons.push_back({marker, name});
    }
    steps(1);
    EXPECT_EQ(ui->selectLang, c.selected);
    int markers = 0;
    for (auto& b : ui->langButtons) markers += b._select->activeSelf();
    EXPECT_EQ(markers, c.marked ? 1 : 0);
    EXPECT_FLOAT_EQ(ui->showSpeed, c.marked ? 0.5f : Time::deltaTime());
    // "Submit" applies the selected button's language; "French" names none: the sound only.
    const int sounds = soundsOf("ButtonSound");
    press(Key::Return);
    EXPECT_EQ(soundsOf("ButtonSound"), sounds + 1);
    // Indexed by the selected button. Entry 0 belongs to "French", which is no language name, so
    // it only fills the place and leaves the current language.
    const std::vector<game::Local> after = {c.current, game::Local::Franch, game::Local::English};
    EXPECT_EQ(game::ReadLocalFile::_nowLocalType, c.marked ? after[static_cast<size_t>(c.selected)] : c.current);
    EXPECT_EQ(Settings::shared().hasKey("LanguageID"), c.marked);
    // The settings outlive freshWorld, so a key stored by one case would make the hasKey check of
    // the next one meaningless.
    Settings::shared().deleteKey("LanguageID");
  }
}

TEST_F(MenusTest, ChoosingALanguageByFocusMovesTheOneMarkerAndSubmitRefreshesEveryActiveText) {
  game::ReadLocalFile::_nowLocalType = game::Local::English;
  openMenu(1);
  find("Menu/MainMenu/Language").getComponent<Button>()->invokeClick();
  stepUntil([&] { return group("Menu/Language").alpha == 1; });
  auto* ui = find("Menu/Language").getComponent<game::UILanguage>();
  EXPECT_EQ(focused(), "Menu/Language/English") << "the focus starts on the current language";
  auto markers = [&] {
    std::string on;
    for (auto& b : ui->langButtons)
      if (b._select->activeSelf()) on += b._language + " ";
    return on;
  };
  EXPECT_EQ(markers(), "English ");
  // Two columns: English Chinese / TChinese Franch / Italian German / ...
  press(Key::Down);
  press(Key::Down);
  press(Key::Right);
  EXPECT_EQ(focused(), "Menu/Language/German");
  EXPECT_EQ(markers(), "German ");
  // Two columns, so two rows down and one to the right is index 2 * 2 + 1 = 5.
  EXPECT_EQ(ui->selectLang, 5);
  EXPECT_EQ(game::ReadLocalFile::_nowLocalType, game::Local::English) << "moving only selects";

  // This hint is inactive. Its text is kept here to show that a language change passes over it,
  // while panels that are merely faded out are still active and do follow.
  const std::string hintBefore = label("Menu/Hints/Remote");
  press(Key::Return);
  EXPECT_EQ(game::ReadLocalFile::_nowLocalType, game::Local::German);
  EXPECT_EQ(Settings::shared().getString("LanguageID"), "German");
  EXPECT_EQ(label("Menu/MainMenu/Start/Label"), "Start");
  EXPECT_EQ(label("Menu/MainMenu/Credits/Label"), "Mitwirkende") << "hidden panels follow";
  EXPECT_EQ(label("Menu/Worlds/Title"), "Grüne Hügel");
  EXPECT_EQ(label("Menu/Hints/Remote"), hintBefore) << "an inactive text keeps its text";

  // A click applies the clicked button's language at once.
  find("Menu/Language/Japanese").getComponent<game::LanguagePick>()->onPointerClick({});
  EXPECT_EQ(game::ReadLocalFile::_nowLocalType, game::Local::Japanese);
  EXPECT_EQ(markers(), "Japanese ");
  EXPECT_EQ(focused(), "Menu/Language/Japanese");

  // Leaving the buttons puts the selection back on the current language: Enter on the back
  // button changes no language.
  press(Key::Left);
  EXPECT_EQ(markers(), "Korean ");
  // The focus is put on the back button directly, so the check does not depend on the way there.
  world->system<game::MenuFocus>().focus(*panelOnScreen(), &find("Menu/Language/Back"));
  EXPECT_EQ(markers(), "Japanese ");
  press(Key::Return);
  EXPECT_TRUE(ui->showMenu);
  EXPECT_EQ(game::ReadLocalFile::_nowLocalType, game::Local::Japanese);
}

TEST_F(MenusTest, TheLanguageComponentNotesOnlyAPlainChineseDesktop) {
  const std::pair<SystemLanguage, bool> cases[] = {
      {SystemLanguage::Chinese, true}, {SystemLanguage::ChineseSimplified, false}, {SystemLanguage::English, false}};
  for (auto [language, noted] : cases) {
    auto services = std::make_unique<RecordingServices>();
    // The language is set before the services are handed over, and so before the component starts
    // and reads it.
    services->language = language;
    DeviceServices::install(std::move(services));
    LogCapture log;
    world->createObject("Language").addComponent(*Registry::instance().find("Language"));
    steps(1);
    EXPECT_EQ(log.contains("Chinese"), noted) << static_cast<int>(language);
  }
}

// ---- remote and keyboard hints ----

TEST_F(MenusTest, HintsFollowTheDeviceUsedLastAndTheRemoteWinsATie) {
  Object& both = world->createObject("Both");
  Object& remote = world->createObject("Remote", &both);
  Object& keyboard = world->createObject("Keyboard", &both);
  Object& keysOnly = world->createObject("KeysOnly");
  Object& onlyKeyboard = world->createObject("Keyboard", &keysOnly);
  auto* hints = world->createObject("Hints").addComponent<game::RemoteOrKeyboard>();
  // "Both" has a hint for each device, while "KeysOnly" has only a keyboard hint, which must still
  // disappear when the remote is in use.
  hints->keyObject = {both, keysOnly};
  steps(1);
  auto shown = [&] {
    // Three characters: the remote and keyboard hints of "Both", then the keyboard hint of
    // "KeysOnly". "R--" therefore means that the remote is in use and both keyboard hints are
    // hidden.
    return std::string(remote.activeSelf() ? "R" : "-") + (keyboard.activeSelf() ? "K" : "-") + (onlyKeyboard.activeSelf() ? "K" : "-");
  };
  EXPECT_EQ(shown(), "-KK") << "keyboard hints first";
  // A hundredth is enough to count as use of the remote; there is no dead zone of the menu's size
  // here.
  input->setAxis(InputAxis::Remote, 0.01f);
  steps(1);
  EXPECT_EQ(shown(), "R--");
  input->setAxis(InputAxis::Remote, 0);
  input->setKey(Key::A, true);
  steps(1);
  EXPECT_EQ(shown(), "-KK");
  input->setButton(InputButton::Remote, true);
  steps(1);
  EXPECT_EQ(shown(), "R--") << "both at once: the remote";
  input->setButton(InputButton::Remote, false);
  input->setKey(Key::A, false);
  steps(2);
  EXPECT_EQ(shown(), "R--") << "no input changes nothing";
  EXPECT_TRUE(game::RemoteOrKeyboard::isRemote);
}

// ---- desktop: keyboard and gamepad focus ----

TEST_F(MenusTest, ArrowsMoveAVisibleFocusAndEnterAndEscapePressLikeAPointer) {
  openMenu(1);
  EXPECT_EQ(focused(), "Menu/MainMenu/Start");
  Object* frame = find("Menu/MainMenu/Start").findChild("FocusFrame");
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->activeInHierarchy());
  press(Key::Down);
  EXPECT_EQ(focused(), "Menu/MainMenu/Create");
  // There is a single frame, which is moved under the element that has the focus, so the pointer
  // taken before the move still refers to it.
  EXPECT_EQ(frame->parent()->path(), "Menu/MainMenu/Create") << "the frame follows";
  input->setAxis(InputAxis::Vertical, -1);  // the stick
  steps(1);
  input->setAxis(InputAxis::Vertical, 0);
  steps(1);
  EXPECT_EQ(focused(), "Menu/MainMenu/Language");
  // From Language two presses lead to Start; the third finds nothing above and must not wrap round
  // to the last button.
  press(Key::Up);
  press(Key::Up);
  press(Key::Up);
  EXPECT_EQ(focused(), "Menu/MainMenu/Start") << "nothing above the first button";

  // Held: repeats after a pause.
  input->setKey(Key::Down, true);
  steps(1);
  EXPECT_EQ(focused(), "Menu/MainMenu/Create");
  // A held key moves once at the press. After 20 more frames nothing has happened, and within
  // another 10 the first repeat comes.
  steps(20);
  EXPECT_EQ(focused(), "Menu/MainMenu/Create");
  steps(10);
  EXPECT_EQ(focused(), "Menu/MainMenu/Language");
  input->setKey(Key::Down, false);
  press(Key::Up);
  press(Key::Up);

  // Enter presses Start: the world selection comes, focused on the centred world.
  press(Key::Return);
  stepUntil([&] { return group("Menu/Worlds").alpha == 1; });
  EXPECT_EQ(focused(), "Menu/Worlds/Strip/World0");
  // Counted after the panel is shown, so that only the sound of the next move is compared. One
  // move must not sound twice, once for the focus and once for the strip.
  const int moves = soundsOf("ButtonMove");
  press(Key::Right);
  auto* worlds = find("Menu/Worlds").getComponent<game::UIWorld>();
  EXPECT_EQ(worlds->worldSelected, 1) << "the strip follows the focus";
  EXPECT_EQ(soundsOf("ButtonMove"), moves + 1) << "the strip's move sound, once";
  steps(40);
  press(Key::Return);
  EXPECT_FALSE(worlds->showLS) << "world 1 is closed";
  EXPECT_TRUE(find("Menu/Worlds/Strip/World1").findChild("LockInfo")->activeSelf()) << "and says how it opens";
  // A world has 15 levels and openMenu(1) completed one of them, which leaves 14.
  EXPECT_EQ(label("Menu/Worlds/Strip/World1/LockInfo/Text"), "Levels to finish in the world before: 14");
  EXPECT_FALSE(find("Menu/Worlds/Strip/World1/Info").activeSelf());
  press(Key::Left);
  steps(40);
  press(Key::Return);
  EXPECT_TRUE(worlds->showLS);
  stepUntil([&] { return group("Menu/LevelSelect").alpha == 1; });
  EXPECT_EQ(focused(), "Menu/LevelSelect/Level01");
  press(Key::Right);
  EXPECT_EQ(focused(), "Menu/LevelSelect/Level02") << "record 0 completed: level 2 is open";
  press(Key::Right);
  EXPECT_EQ(focused(), "Menu/LevelSelect/Level02") << "level 3 is locked";
  // Escape goes back to the worlds, and from there to the main menu.
  press(Key::Escape);
  stepUntil([&] { return group("Menu/Worlds").alpha == 1; });
  press(Key::Escape);
  stepUntil([&] { return group("Menu/MainMenu").alpha == 1; });
  EXPECT_EQ(focused(), "Menu/MainMenu/Start") << "the focus comes back where it was";
}

// ---- desktop: the options panel ----

TEST_F(MenusTest, OptionsApplyVolumesAtOnceAndKeepRebindableKeysInTheSettings) {
  openMenu(1);
  game::SoundManager& sound = *game::SoundManager::Instance();
  find("Menu/MainMenu/Options").getComponent<Button>()->invokeClick();
  CanvasGroup& options = group("OptionsPanel");
  EXPECT_NEAR(stepUntil([&] { return options.alpha == 1; }), 125, 5);
  EXPECT_EQ(focused(), "OptionsPanel/Window/EffectsDown");
  auto* ui = find("OptionsPanel").getComponent<game::UIOptions>();

  ui->EffectDown();
  // Two steps of 0.1 bring the music to 0.6, so it starts at 0.8.
  ui->MusicDown();
  ui->MusicDown();
  EXPECT_FLOAT_EQ(game::Data::VolumeEffect(), 0.9f);
  EXPECT_FLOAT_EQ(game::Data::VolumeMusic(), 0.6f);
  // No frame has run since the buttons were used: the volume must reach the playing sources within
  // the call.
  EXPECT_FLOAT_EQ(sound.activeEffect->volume, 0.9f);
  EXPECT_FLOAT_EQ(sound.activeBGM->volume, 0.6f);
  EXPECT_EQ(label("OptionsPanel/Window/EffectsValue"), "90%");
  // Twelve steps up from 0.9 would be 2.1; the volume stops at 1.
  for (int i = 0; i < 12; ++i) ui->EffectUp();
  EXPECT_FLOAT_EQ(game::Data::VolumeEffect(), 1.0f);

  EXPECT_EQ(label("OptionsPanel/Window/Fullscreen/Label"), "Off");
  ui->ToggleFullscreen();
  EXPECT_EQ(label("OptionsPanel/Window/Fullscreen/Label"), "On");
  // The panel does not switch the window itself. It leaves a request that the front end takes, and
  // the label already shows the mode asked for.
  EXPECT_EQ(game::DesktopLink::takeFullscreenRequest(), std::optional<bool>(true));
  // F11 switches in the window and stores the mode as the front end does: the label follows.
  Settings::shared().setInt(game::DesktopLink::kFullscreenKey, 1);
  steps(1);
  EXPECT_EQ(label("OptionsPanel/Window/Fullscreen/Label"), "On");
  Settings::shared().setInt(game::DesktopLink::kFullscreenKey, 0);
  steps(1);
  EXPECT_EQ(label("OptionsPanel/Window/Fullscreen/Label"), "Off");
  // Volumes out of 0 to 1 in a hand-edited settings file show and play as the nearest end.
  std::ofstream(dir / "settings.json") << R"({"VolumeEffect": -3, "VolumeMusic": 55})";
  // Drops the settings held in memory, so the next use reads the file just written.
  Settings::resetShared();
  steps(1);
  EXPECT_EQ(label("OptionsPanel/Window/EffectsValue"), "0%");
  EXPECT_EQ(label("OptionsPanel/Window/MusicValue"), "100%");
  // The step up starts from the limited value, so -3 becomes 0 and then 0.1, not -2.9.
  ui->EffectUp();
  EXPECT_FLOAT_EQ(game::Data::VolumeEffect(), 0.1f);

  // Rebind Jump's first key by pressing its button with Enter, then J: the Enter that started
  // the capture is not taken as the key.
  world->system<game::MenuFocus>().focus(*panelOnScreen(), &find("OptionsPanel/Window/Jump1"));
  press(Key::Return);
  // Places are numbered two to an action: action times two, plus 0 or 1 for the first or second
  // key. Jump is action 2, so its first key is place 4; places 0 and 1 belong to Walk left and 10
  // is the first key of Pause.
  EXPECT_EQ(ui->capturing, 4);
  EXPECT_EQ(label("OptionsPanel/Window/Jump1/Label"), "Press a key");
  press(Key::J);
  EXPECT_EQ(ui->capturing, -1);
  using A = KeyBindings::Action;
  EXPECT_EQ(KeyBindings::keysOf(A::Jump), (KeyBindings::Keys{Key::J, Key::Up}));
  EXPECT_EQ(Settings::shared().getString("Keys.Jump"), "j up");
  EXPECT_EQ(label("OptionsPanel/Window/Jump1/Label"), "J");
  // Key names are in the player's language.
  EXPECT_EQ(label("OptionsPanel/Window/Jump2/Label"), "Up");
  game::ReadLocalFile::_nowLocalType = game::Local::German;
  ui->Refresh();
  EXPECT_EQ(label("OptionsPanel/Window/Jump2/Label"), "Oben");
  EXPECT_EQ(label("OptionsPanel/Window/Pause1/Label"), "Esc");
  EXPECT_EQ(label("OptionsPanel/Window/Jump1/Label"), "J");
  game::ReadLocalFile::_nowLocalType = game::Local::English;
  ui->Refresh();
  // A key takes its place from where it was; Backspace empties a place; Escape cancels.
  ui->Rebind(1);
  press(Key::Up);
  // Up was Jump's second key. A key serves one place at a time, so giving it to Walk left empties
  // the place it had.
  EXPECT_EQ(KeyBindings::keysOf(A::WalkLeft), (KeyBindings::Keys{Key::Left, Key::Up}));
  EXPECT_EQ(KeyBindings::keysOf(A::Jump), (KeyBindings::Keys{Key::J, std::nullopt}));
  ui->Rebind(0);
  press(Key::Backspace);
  EXPECT_EQ(KeyBindings::keysOf(A::WalkLeft), (KeyBindings::Keys{std::nullopt, Key::Up}));
  ui->Rebind(10);
  press(Key::Escape);
  EXPECT_EQ(KeyBindings::keysOf(A::Pause), KeyBindings::defaults(A::Pause));
  EXPECT_FLOAT_EQ(options.alpha, 1) << "the Escape of a capture does not go back";
  // The store survives a restart; Defaults brings every action back.
  Settings::resetShared();
  // Read again from the file after the reset. The emptied first place survives too and is not
  // filled with its default.
  EXPECT_EQ(KeyBindings::keysOf(A::WalkLeft), (KeyBindings::Keys{std::nullopt, Key::Up}));
  ui->ResetKeys();
  for (int a = 0; a < KeyBindings::kActions; ++a)
    EXPECT_EQ(KeyBindings::keysOf(static_cast<A>(a)), KeyBindings::defaults(static_cast<A>(a)));
  // "space" is a valid name, but one unknown name makes the whole value invalid, so both keys fall
  // back to the defaults.
  Settings::shared().setString("Keys.Jump", "space nosuchkey");
  EXPECT_EQ(KeyBindings::keysOf(A::Jump), KeyBindings::defaults(A::Jump)) << "a damaged value gives the defaults";

  press(Key::Escape);
  EXPECT_NEAR(stepUntil([&] { return group("Menu/MainMenu").alpha == 1; }), 125, 5);
  EXPECT_FLOAT_EQ(options.alpha, 0);
}

TEST_F(MenusTest, TutorialHintsNameTheBoundKeysInThePlayersLanguageAndFollowARebinding) {
  openMenu(1);
  // The tutorial's hints, as the level builder makes them: a text with a Localization.
  Object& hints = world->createObject("Hints");
  std::vector<Text*> shown;
  for (const char* id : {"TUTOR_WALK", "TUTOR_JUMP", "TUTOR_TURN"}) {
    Object& hint = world->createObject(id, &hints);
    shown.push_back(hint.addComponent<Text>());
    hint.addComponent<game::Localization>()->localTextID = id;
  }
  steps(1);
  auto texts = [&] { return shown[0]->text + " | " + shown[1]->text + " | " + shown[2]->text; };
  EXPECT_EQ(texts(), "Walk to the glowing mark: hold left or right [Left Right]. | Jump onto the brick [Space]. | "
                     "Tilt to turn the level [Q E]: the wall becomes the floor.");
  game::ReadLocalFile::_nowLocalType = game::Local::German;
  game::UILanguage::LocalizeAll();
  EXPECT_EQ(shown[1]->text, "Spring auf den Stein [Leertaste].");
  EXPECT_NE(shown[0]->text.find("[Links Rechts]"), std::string::npos) << shown[0]->text;
  game::ReadLocalFile::_nowLocalType = game::Local::English;
  game::UILanguage::LocalizeAll();

  // Rebound in the options panel: Jump's first key to J, Walk left's first place emptied (its
  // second key, A, is named), Tilt right to Page Down.
  find("Menu/MainMenu/Options").getComponent<Button>()->invokeClick();
  stepUntil([&] { return group("OptionsPanel").alpha == 1; });
  auto* ui = find("OptionsPanel").getComponent<game::UIOptions>();
  // By place number: 4 is Jump's first key, 0 Walk left's first and 8 Tilt right's first.
  const struct {
    int slot;
    Key key;
  } rebinds[] = {{4, Key::J}, {0, Key::Backspace}, {8, Key::PageDown}};
  for (const auto& r : rebinds) {
    ui->Rebind(r.slot);
    press(r.key);
  }
  // The test does not refresh the texts here, so the rebinding itself must have reached them. Walk
  // left has lost its first key and is now named by its second, A.
  EXPECT_EQ(texts(), "Walk to the glowing mark: hold left or right [A Right]. | Jump onto the brick [J]. | "
                     "Tilt to turn the level [Q Page Down]: the wall becomes the floor.");
  ui->ResetKeys();
  EXPECT_NE(shown[1]->text.find("[Space]"), std::string::npos) << shown[1]->text;
  // Braces that name no action stay as they are.
  EXPECT_EQ(KeyBindings::withKeyNames("{0} {Jump} {x"), "{0} Space {x");
}

TEST_F(MenusTest, OverThePauseMenuTheOptionsLeaveItOnScreenAndHandBackToIt) {
  Object& root = canvas();
  Object& pause = panel("Pause", "Untagged", true, root);
  auto* opener = pause.addComponent<game::OptionsOpener>();
  opener->overlay = true;
  ASSERT_NE(SceneFiles::instantiatePrefab("menu_options"), nullptr);
  steps(1);
  CanvasGroup& own = *pause.getComponent<CanvasGroup>();
  CanvasGroup& options = *world->findWithTag("UIOptions")->getComponent<CanvasGroup>();
  opener->OptionsButton();
  const int in = stepUntil([&] { return options.alpha == 1 && !opener->showOptions; });
  // About half the frames of a normal hand-over: with the overlay set, the pause menu does not
  // fade out first, so only the options' own fade is waited for.
  EXPECT_NEAR(in, 61, 2);
  EXPECT_FLOAT_EQ(own.alpha, 1) << "the pause menu stays on screen";
  EXPECT_FALSE(own.interactable);
  world->findWithTag("UIOptions")->getComponent<game::UIOptions>()->BackButton();
  // The pause menu stayed opaque throughout, so its alpha says nothing about the return; taking
  // input again is the sign.
  const int out = stepUntil([&] { return own.interactable; });
  EXPECT_NEAR(out, 61, 2);
  EXPECT_FLOAT_EQ(options.alpha, 0);
  EXPECT_FLOAT_EQ(own.alpha, 1);
}

// ---- desktop: pause on focus loss ----

TEST_F(MenusTest, LosingTheWindowFocusPausesALevelButNotTheMenu) {
  openMenu(1);
  game::DesktopLink::windowFocusLost();
  steps(2);
  EXPECT_EQ(world->findObjectOfType<game::UIManager>(), nullptr);

  ASSERT_NO_FATAL_FAILURE(openLevel());
  auto* ui = world->findObjectOfType<game::UIManager>();
  ASSERT_NE(ui, nullptr) << "the shared scene brings the in-level menus";
  // The focus loss reported in the menu must not be kept and then pause the level as soon as it
  // opens.
  EXPECT_FALSE(game::UIManager::UIShown);
  game::DesktopLink::windowFocusLost();
  steps(3);
  EXPECT_TRUE(game::UIManager::UIShown) << "the pause menu opened";
  // The request has been used up by opening the menu. If it stayed set, it would be handled again
  // in a later frame.
  EXPECT_FALSE(ui->clickPause);
  // Already paused: another loss asks for nothing more.
  game::DesktopLink::windowFocusLost();
  steps(1);
  EXPECT_FALSE(ui->clickPause);
}

// ---- texts ----

TEST_F(MenusTest, EveryTextIdOfTheMenusHasItsTwelveTexts) {
  // Every text id that the code names ("UI_..." literals in src/), and those of the scenes below.
  std::set<std::string> ids;
  // Matches string literals that consist wholly of such an identifier; the group leaves out the
  // quotes.
  const std::regex literal("\"(UI_[A-Z0-9_]+)\"");
  for (const auto& e : fs::recursive_directory_iterator(fs::path(QT_CONTENT_DIR).parent_path() / "src")) {
    if (!e.is_regular_file()) continue;
    const std::string code = *Resources::readFile(e.path());
    for (auto m = std::sregex_iterator(code.begin(), code.end(), literal); m != std::sregex_iterator(); ++m)
      ids.insert((*m)[1].str());
  }
  // Guards against a scan that finds nothing, for instance because the source folder has moved:
  // the loop at the end would then pass without checking the code's texts.
  EXPECT_TRUE(ids.count("UI_MENU_PRESS_KEY") && ids.count("UI_NOTICE_OK")) << "the scan of the code found its texts";
  for (const std::string& id : game::UIWorld().worldNames) ids.insert(id);
  // Every "localTextID" of the menu scene and the menu prefabs.
  std::vector<fs::path> files = {fs::path(QT_CONTENT_DIR) / "scenes" / "menu.json"};
  for (const auto& e : fs::directory_iterator(fs::path(QT_CONTENT_DIR) / "prefabs"))
    if (e.path().filename().string().starts_with("menu_")) files.push_back(e.path());
  for (const fs::path& file : files) {
    Json scene;
    std::string error;
    ASSERT_TRUE(parseJsonText(*Resources::readFile(file), scene, error)) << file << ": " << error;
    // Walks the whole document with a stack of pointers into `scene`, so the key is found at
    // whatever depth it stands. The document is not changed during the walk, which keeps the
    // pointers valid.
    std::vector<const Json*> stack{&scene};
    while (!stack.empty()) {
      const Json* j = stack.back();
      stack.pop_back();
      if (j->is_object()) {
        // An empty identifier asks for no text and is left out of the set.
        if (auto it = j->find("localTextID"); it != j->end() && !it->get<std::string>().empty()) ids.insert(it->get<std::string>());
        for (const auto& [key, value] : j->items()) stack.push_back(&value);
      } else if (j->is_array()) {
        for (const Json& value : *j) stack.push_back(&value);
      }
    }
  }
  EXPECT_GT(ids.size(), 40u);
  const game::Local languages[] = {game::Local::English, game::Local::Chinese,  game::Local::TChinese, game::Local::Franch,
                                   game::Local::Italian, game::Local::German,   game::Local::Spanish,  game::Local::Russian,
                                   game::Local::Polish,  game::Local::Portuguese, game::Local::Korean, game::Local::Japanese};
  for (const std::string& id : ids)
    for (game::Local language : languages) {
      game::ReadLocalFile::_nowLocalType = language;
      const game::ReadLocalFile::Lookup found = game::ReadLocalFile::GetLocalText(id);
      // A failure here means that the table as a whole cannot be used, so the test stops instead
      // of reporting each identifier in twelve languages.
      ASSERT_FALSE(found.failed);
      EXPECT_TRUE(found.text && !found.text->empty()) << id << " in " << game::localName(language);
    }
}

// ---- notices to the player ----

namespace {
// Device services whose browser never starts.
class NoBrowser : public RecordingServices {
protected:
  // Reports a failed start in place of recording a launch, which sends the caller down its path
  // for a missing browser.
  bool launch(const std::vector<std::string>&, std::string& error) override {
    error = "xdg-open: not found";
    return false;
  }
};
}  // namespace

TEST_F(MenusTest, ANoticeShowsInThePlayersLanguageOverTheMenuUntilDismissedByKeyOrPointer) {
  // Written before SaveData is made, so that loading meets a damaged file, keeps it aside and
  // posts the notice tested here.
  std::ofstream(dir / "GameData.sav") << "not a save file";
  game::ReadLocalFile::_nowLocalType = game::Local::Polish;
  SaveData::ensureOne();
  game::NoticeBanner& banner = game::NoticeBanner::ensureOne();
  ASSERT_TRUE(world->loadSceneNow(1));
  steps(2);
  fs::path aside;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != "GameData.sav" && e.path().filename().string().starts_with("GameData.sav")) aside = e.path();
  ASSERT_FALSE(aside.empty());
  ASSERT_TRUE(banner.showing());
  EXPECT_NE(banner.shownText().find("Plik zapisu był uszkodzony"), std::string::npos) << banner.shownText();
  EXPECT_NE(banner.shownText().find(aside.string()), std::string::npos) << "where the old file was kept";
  EXPECT_EQ(focused(), "NoticeBanner/Plate/OK") << "the notice takes the keys while it shows";

  game::ReadLocalFile::_nowLocalType = game::Local::German;
  steps(1);
  EXPECT_NE(banner.shownText().find("Spielstand"), std::string::npos) << "a change of language reaches it";
  press(Key::Return);
  EXPECT_FALSE(banner.showing());
  // The damaged save left no completed level, so the menu behind the notice shows the agreement
  // and not the main menu.
  EXPECT_EQ(focused(), "Menu/Agreement/Agree") << "the menu has the keys back";

  // Two queued notices come one after the other; the pointer dismisses too.
  Notices::post({"a", "UI_NOTICE_SAVE_WRITTEN_AGAIN", {}});
  Notices::post({"b", "UI_NOTICE_LINK_OPENED", {"https://example.org/"}});
  steps(1);
  EXPECT_NE(banner.shownText().find("wieder gespeichert"), std::string::npos) << banner.shownText();
  // Dismissing the first notice brings up the second one in the following frame.
  find("NoticeBanner/Plate/OK").getComponent<Button>()->invokeClick();
  steps(1);
  EXPECT_NE(banner.shownText().find("https://example.org/"), std::string::npos) << banner.shownText();
  press(Key::Escape);
  EXPECT_FALSE(banner.showing());
}

TEST_F(MenusTest, FaultsThePlayerMustKnowOfPostOneNoticeEachNotOnePerFrameOrSave) {
  SaveData& save = SaveData::ensureOne();
  // A failing save is told once, however often it fails, and again once it works.
  const std::string good = save.filename, blocked = (dir / "blocked").string();
  // A folder that is not empty stands where the file should go, so writing the save there fails
  // each time.
  fs::create_directories(fs::path(blocked) / "inside");
  save.filename = blocked;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(save.SaveGame());
  ASSERT_EQ(Notices::queued().size(), 1u);
  EXPECT_EQ(Notices::front()->textId, "UI_NOTICE_SAVE_NOT_WRITTEN");
  EXPECT_EQ(Notices::front()->args, std::vector<std::string>{blocked});
  Notices::dismissFront();
  // Dismissing the notice does not arm it again. Only a save that works does, and that success is
  // itself told once, although two saves succeed below.
  EXPECT_FALSE(save.SaveGame());
  EXPECT_TRUE(Notices::queued().empty()) << "still failing: nothing new to tell";
  save.filename = good;
  EXPECT_TRUE(save.SaveGame());
  EXPECT_TRUE(save.SaveGame());
  ASSERT_EQ(Notices::queued().size(), 1u);
  EXPECT_EQ(Notices::front()->textId, "UI_NOTICE_SAVE_WRITTEN_AGAIN");
  Notices::clear();

  // Damaged settings: kept aside, and the notice says where.
  std::ofstream(dir / "settings.json") << "{\"EffectVolume\": ";
  // The settings are read again from the damaged file. Two values are asked for afterwards, yet
  // only one notice may come of it.
  Settings::resetShared();
  (void)Settings::shared().getFloat("EffectVolume", 1);
  (void)Settings::shared().getFloat("MusicVolume", 1);
  ASSERT_EQ(Notices::queued().size(), 1u);
  EXPECT_EQ(Notices::front()->textId, "UI_NOTICE_SETTINGS_DAMAGED");
  EXPECT_TRUE(fs::exists(Notices::front()->args.at(0))) << Notices::front()->args.at(0);
  Notices::clear();

  // A link: the address opened, or shown to be typed when no browser starts.
  const std::string url = game::MenuConfig::value(game::MenuConfig::kPrivacyPolicy);
  ASSERT_FALSE(url.empty());
  for (bool browser : {true, false}) {
    SCOPED_TRACE(browser);
    if (browser) DeviceServices::install(std::make_unique<RecordingServices>());
    else DeviceServices::install(std::make_unique<NoBrowser>());
    LogCapture quiet;
    game::MenuConfig::open(game::MenuConfig::kPrivacyPolicy);
    // The notice of the first round is not dismissed, so a size of one in the second round also
    // shows that a newer link notice takes the place of the older one.
    ASSERT_EQ(Notices::queued().size(), 1u);
    EXPECT_EQ(Notices::front()->textId, browser ? "UI_NOTICE_LINK_OPENED" : "UI_NOTICE_LINK_FAILED");
    EXPECT_EQ(Notices::front()->args, std::vector<std::string>{url});
  }
}

// ---- keyboard focus on every screen ----

TEST_F(MenusTest, OnEveryScreenTheFocusReachesEveryControlAndEachMoveGoesThePressedWay) {
  openMenu(1);
  const char* panels[] = {"Menu/Agreement", "Menu/Disagree", "Menu/MainMenu", "Menu/QuitConfirm", "Menu/Worlds",
                          "Menu/LevelSelect", "Menu/Language", "Menu/Credits", "OptionsPanel"};
  for (const char* path : panels) walkFocus(find(path));

  // The rows of the options panel: each move lands on the neighbour the player sees.
  const std::vector<Object*> options = game::MenuFocus::elementsOf(*find("OptionsPanel").getComponent<game::FocusPanel>());
  const struct {
    const char* from;
    int dx, dy;
    const char* to;
  } moves[] = {{"EffectsDown", 1, 0, "EffectsUp"},   {"EffectsDown", 0, -1, "MusicDown"}, {"MusicDown", 0, -1, "Fullscreen"},
               {"MusicUp", 0, -1, "Fullscreen"},    {"Fullscreen", 0, -1, "WalkLeft1"},  {"WalkLeft2", 0, 1, "Fullscreen"},
               {"WalkLeft1", 1, 0, "WalkLeft2"},    {"Defaults", 0, 1, "Pause1"},        {"Defaults", 1, 0, "Back"}};
  for (const auto& m : moves) {
    Object* to = game::MenuFocus::nearest(options, find(std::string("OptionsPanel/Window/") + m.from), m.dx, m.dy);
    // Having no neighbour is turned into the word "nothing", so that it fails as a readable
    // mismatch.
    EXPECT_EQ(to ? to->name : "nothing", m.to) << m.from << " (" << m.dx << "," << m.dy << ")";
  }
}

TEST_F(MenusTest, InALevelThePausedFailedAndSucceededPanelsAndTheNoticePlateWalkTheSameWay) {
  openMenu(1);
  ASSERT_NO_FATAL_FAILURE(openLevel());
  Object* ui = world->find("LevelUI");
  ASSERT_NE(ui, nullptr);
  // The pause menu upright and turned with the device, the fail and success panels.
  for (const char* panel : {"Pause", "PauseV", "Fail", "Succeed"}) {
    Object* o = ui->findChild(panel);
    ASSERT_NE(o, nullptr) << panel;
    walkFocus(*o);
    // Each panel is hidden again before the next is shown, so they do not lie on screen together.
    o->setActive(false);
  }
  // The rotate prompt has nothing to press: the level goes on when the device turns back.
  Object* prompt = ui->findChild("DetectRotation");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->getComponentInChildren<Button>(), nullptr);
  // The plate of a notice, over the level.
  Notices::post({"settings", "UI_NOTICE_SETTINGS_DAMAGED", {"settings.json"}});
  steps(2);
  Object* plate = game::NoticeBanner::ensureOne().object().findChild("Plate");
  ASSERT_NE(plate, nullptr);
  walkFocus(*plate);
}

TEST_F(MenusTest, APointerPressMovesTheFocusFrameToTheControlPressed) {
  openMenu(1);
  EXPECT_EQ(focused(), "Menu/MainMenu/Start");
  const auto corners = find("Menu/MainMenu/Credits").getComponent<RectTransform>()->screenCorners();
  input->setMouse((corners[0] + corners[2]) * 0.5f, true);
  steps(1);
  // The button is still held down here: the focus follows the press and does not wait for the
  // click.
  EXPECT_EQ(focused(), "Menu/MainMenu/Credits");
  EXPECT_EQ(find("Menu/MainMenu/Credits").findChild("FocusFrame") != nullptr, true);
  input->setMouse(Vec2(1, 1), true);  // dragged off: no click, the focus stays
  steps(1);
  input->setMouse(Vec2(1, 1), false);
  steps(1);
  EXPECT_EQ(focused(), "Menu/MainMenu/Credits");
}

TEST_F(MenusTest, AFocusedControlThatStopsTakingInputOrIsHiddenGivesTheFocusBack) {
  openMenu(1);
  press(Key::Down);
  ASSERT_EQ(focused(), "Menu/MainMenu/Create");
  auto* create = find("Menu/MainMenu/Create").getComponent<Button>();
  create->interactable = false;
  steps(1);
  EXPECT_EQ(focused(), "Menu/MainMenu/Start") << "back to the panel's first control";
  // Being usable again does not bring the focus back by itself, so Down is pressed to reach the
  // button a second time before it is hidden.
  create->interactable = true;
  press(Key::Down);
  ASSERT_EQ(focused(), "Menu/MainMenu/Create");
  find("Menu/MainMenu/Create").setActive(false);
  steps(1);
  EXPECT_EQ(focused(), "Menu/MainMenu/Start");
}

TEST_F(MenusTest, LevelSelectionFocusesTheLevelPlayedLastOrElseTheNextNewOne) {
  const struct {
    const char* what;
    int selected;  // the record entered last
    const char* focus;
  } cases[] = {{"the level played last, in this world", 3, "Menu/LevelSelect/Level04"},
               {"played last in another world: the next new level", 20, "Menu/LevelSelect/Level06"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshWorld();
    std::vector<Level> levels(SaveData::kLevels);
    // Records 0 to 4 are completed. With record 3 entered last, the focus goes to level 4. Record
    // 20 is level 21, in the second world, so in the first world the focus goes to the first level
    // not completed: record 5, level 6.
    for (int i = 0; i < 5; ++i) levels[static_cast<size_t>(i)].star = 2;
    levels[static_cast<size_t>(c.selected)].select = true;
    ASSERT_TRUE(game::IOHelper::SetData((dir / "GameData.sav").string(), levels));
    SaveData::ensureOne();
    ASSERT_TRUE(world->loadSceneNow(1));
    steps(1);
    auto* worlds = find("Menu/Worlds").getComponent<game::UIWorld>();
    find("Menu/MainMenu/Start").getComponent<Button>()->invokeClick();
    stepUntil([&] { return group("Menu/Worlds").alpha == 1; });
    // The save may have centred another world, so the first one is selected by hand before its
    // button is used.
    worlds->worldSelected = 0;
    find("Menu/Worlds/Strip/World0").getComponent<Button>()->invokeClick();
    stepUntil([&] { return group("Menu/LevelSelect").alpha == 1; });
    EXPECT_EQ(focused(), c.focus);
  }
}
