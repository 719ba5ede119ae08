// The level editor's screens, driven as a player drives them: pointer clicks and strokes on the
// elements drawn on a headless 1280 x 720 screen, and keys. A small level is built, its problems
// are shown in place, it is proved, its solution plays, it is played from the editor and back,
// its solution is watched from the editor and back, and it goes out through Export and comes back through Import byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../support/file_text.h"
#include "../support/fresh_game.h"
#include "app/runner.h"
#include "editor/level_editor.h"
#include "engine/core/notices.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/platform/device_services.h"
#include "engine/ui/rect_transform.h"
#include "flow/editor_play.h"
#include "flow/ui_manager.h"
#include "harness/solution_run.h"
#include "menus/button_base.h"
#include "menus/key_bindings.h"
#include "menus/ui_build.h"
#include "engine/ui/graphic.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

class EditorScreensTest : public qt_test::FreshSessionTest {
protected:
  void SetUp() override {
    FreshSessionTest::SetUp();
    app::RunOptions o;
    o.scene = 1;
    startSession(o);
    ASSERT_TRUE(session);
    input = &session->world().system<InputSystem>().install<ManualInputBackend>();
    steps(5);
    // Through the agreement to the main menu, then Create.
    click("Menu/Agreement/Agree");
    steps(90);
    click("Menu/MainMenu/Create");
    steps(70);
    editor = session->world().findObjectOfType<game::LevelEditor>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->listing());
  }
  Vec2 centreOf(Object& o) {
    auto* rt = o.getComponent<RectTransform>();
    const auto c = rt->screenCorners();
    return (c[0] + c[2]) * 0.5f;
  }
  // Presses and releases the mouse over the element at `path` (from the scene's top).
  void click(const std::string& path) {
    Object* o = session->world().find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path;
    clickAt(centreOf(*o));
  }
  void clickAt(Vec2 at) {
    input->setMouse(at, true);
    steps(1);
    input->setMouse(at, false);
    steps(2);
  }
  // The screen point of a grid cell of the section shown.
  Vec2 cellPoint(int column, int row) {
    Object* cells = session->world().find("Editor/Edit/Grid/Cells");
    const auto c = cells->getComponent<RectTransform>()->screenCorners();  // bl, tl, tr, br
    const game::LevelModel* m = editor->model();
    const float w = (c[2].x - c[1].x) / m->width(0), h = (c[1].y - c[0].y) / m->height(0);
    return {c[1].x + (column + 0.5f) * w, c[1].y - (row + 0.5f) * h};
  }
  void brush(char symbol) {
    constexpr char kPalette[] = ".#=%SR^X*O@BWwL|_TDFMP1\"";
    const size_t i = std::string(kPalette).find(symbol);
    click("Editor/Edit/Brush" + std::to_string(i));
  }
  // Continue after the portal of a level played from the editor (or Home from its pause menu):
  // back to the same edit.
  void continueToTheEdit(const std::string& name, void (game::UIManager::*button)() = &game::UIManager::ContinueButton) {
    (session->world().findObjectOfType<game::UIManager>()->*button)();
    for (int i = 0; i < 600 && session->world().activeSceneBuildIndex() != 1; ++i) steps(1);
    steps(30);
    editor = session->world().findObjectOfType<game::LevelEditor>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->editing());
    EXPECT_EQ(editor->editedName(), name);
    EXPECT_EQ(game::EditorPlay::active(), nullptr);
  }
  void keys(std::initializer_list<Key> held, Key press) {
    for (Key k : held) input->setKey(k, true);
    input->setKey(press, true);
    steps(1);
    input->setKey(press, false);
    for (Key k : held) input->setKey(k, false);
    steps(1);
  }

  // A gamepad button as the platform reports it: the keys it stands for, its named button if it
  // has one, and the gamepad's Remote held with it.
  void pad(std::initializer_list<Key> asKeys, std::optional<InputButton> button = std::nullopt) {
    for (Key k : asKeys) input->setKey(k, true);
    if (button) input->setButton(*button, true);
    input->setButton(InputButton::Remote, true);
    steps(1);
    for (Key k : asKeys) input->setKey(k, false);
    if (button) input->setButton(*button, false);
    input->setButton(InputButton::Remote, false);
    steps(1);
  }

  ManualInputBackend* input = nullptr;
  game::LevelEditor* editor = nullptr;
};

TEST_F(EditorScreensTest, ALevelIsBuiltProvedPlayedAndSharedThroughTheScreens) {
  click("Editor/Levels/New");
  ASSERT_TRUE(editor->editing());
  const std::string name = editor->editedName();
  EXPECT_EQ(name, "Level 1");

  // A star on the way to the portal, painted with a stroke.
  brush('*');
  clickAt(cellPoint(4, 7));
  EXPECT_EQ(editor->model()->at({0, 4, 7}), '*');
  // A stroke of bricks is one step of undo.
  brush('#');
  input->setMouse(cellPoint(0, 3), true);
  steps(1);
  for (int c = 0; c <= 3; ++c) {
    input->setMouse(cellPoint(c, 3), true);
    steps(1);
  }
  input->setMouse(cellPoint(3, 3), false);
  steps(2);
  for (int c = 0; c <= 3; ++c) EXPECT_EQ(editor->model()->at({0, c, 3}), '#') << c;
  // The stroke is written when it ends; a key's edit once the edits pause.
  const fs::path file = dir / "data" / "levels" / (name + ".lvl");
  EXPECT_EQ(qt_test::fileText(file), editor->model()->text()) << "written at the stroke's end";
  keys({Key::LeftCtrl}, Key::Z);
  for (int c = 0; c <= 3; ++c) EXPECT_EQ(editor->model()->at({0, c, 3}), '.') << "undone whole, " << c;
  steps(40);
  EXPECT_EQ(qt_test::fileText(file), editor->model()->text()) << "written after the pause";
  EXPECT_EQ(editor->model()->at({0, 4, 7}), '*') << "the star painted before stays";

  // A second start is shown on its cell, in the player's language; undo takes it away.
  brush('@');
  clickAt(cellPoint(5, 7));
  ASSERT_EQ(editor->problemTexts().size(), 1u);
  EXPECT_EQ(editor->problemTexts()[0].first, (game::CellRef{0, 5, 7}));
  EXPECT_EQ(editor->problemTexts()[0].second, "A second start: a level has one");
  Object* mark = session->world().find("Editor/Edit/Grid/Cells/Problem");
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->activeSelf());
  click("Editor/Edit/Prove");
  EXPECT_FALSE(editor->proving()) << "a level with problems is not proved";
  click("Editor/Edit/Undo");
  EXPECT_TRUE(editor->problemTexts().empty());
  EXPECT_FALSE(mark->activeSelf());
  EXPECT_FALSE(editor->canWatch()) << "no solution to watch before the proof";

  // Prove: the search runs on a thread of its own; the test waits for it without stepping the
  // game, then one frame takes its outcome.
  click("Editor/Edit/Prove");
  ASSERT_TRUE(editor->proving());
  for (int i = 0; i < 3000 && !editor->proofEnded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  steps(1);
  ASSERT_FALSE(editor->proving());
  // The verdict, and the solution's figures as hints: one walk to the portal, no turn.
  EXPECT_EQ(editor->verdict(), game::localText("UI_EDITOR_VERDICT_ALL") + "   " +
                                   Notices::format(game::localText("UI_EDITOR_SOLUTION_FIGURES"), {"1", "0"}));
  EXPECT_TRUE(editor->proven());
  const fs::path levels = dir / "data" / "levels";
  const std::string levelText = qt_test::fileText(levels / (name + ".lvl"));
  const std::string solutionText = qt_test::fileText(levels / (name + ".solution"));
  ASSERT_FALSE(solutionText.empty());
  // The solution found plays the level to its portal with its star.
  {
    const game::LevelRunReport run = game::runSolution(levels / (name + ".lvl"), levels / (name + ".solution"), dir / "run");
    EXPECT_TRUE(run.passed()) << run.problem;
  }

  // Play from the editor: the level is the player's, the progress stays as it was, and the end
  // of the level leads back to the same edit.
  const std::string save = qt_test::fileText(dir / "data" / "GameData.sav");
  const std::string verdict = editor->verdict();
  click("Editor/Edit/Play");
  steps(5);
  ASSERT_NE(game::EditorPlay::active(), nullptr);
  for (int i = 0; i < 300 && session->world().activeSceneBuildIndex() != 3; ++i) steps(1);
  ASSERT_EQ(session->world().activeSceneBuildIndex(), 3);
  input->setKey(Key::Right, true);
  for (int i = 0; i < 600 && !game::UIManager::UIShown; ++i) steps(1);
  input->setKey(Key::Right, false);
  ASSERT_TRUE(game::UIManager::UIShown) << "the portal was reached";
  continueToTheEdit(name);
  if (HasFatalFailure()) return;
  EXPECT_EQ(qt_test::fileText(dir / "data" / "GameData.sav"), save) << "a level played from the editor leaves the progress alone";
  // The edit comes back with its undo history and its verdict.
  EXPECT_EQ(editor->verdict(), verdict);
  ASSERT_TRUE(editor->model()->canUndo());
  EXPECT_TRUE(editor->model()->canRedo());
  click("Editor/Edit/Undo");
  EXPECT_EQ(editor->model()->at({0, 4, 7}), '.') << "the star painted before the play is undone";
  click("Editor/Edit/Redo");
  EXPECT_EQ(editor->model()->text(), levelText);
  EXPECT_TRUE(editor->proven());

  // Watch: the found solution plays the level to its portal with no key of the player's, and
  // the end of the level leads back to the same edit.
  ASSERT_TRUE(editor->canWatch());
  click("Editor/Edit/Watch");
  steps(5);
  ASSERT_NE(game::EditorPlay::active(), nullptr);
  bool watched = false;
  for (int i = 0; i < 900 && !game::UIManager::UIShown; ++i) {
    steps(1);
    if (game::EditorPlay* play = game::EditorPlay::active()) watched = watched || play->watching();
  }
  EXPECT_TRUE(watched) << "the solution's input drove the level";
  ASSERT_TRUE(game::UIManager::UIShown) << "the solution reached the portal";
  continueToTheEdit(name);
  if (HasFatalFailure()) return;
  // A gamepad's Start (reported as Escape, with the gamepad's Remote) pauses the playback and
  // gives the player the input back; Home returns to the edit.
  click("Editor/Edit/Watch");
  for (int i = 0; i < 300 && !(game::EditorPlay::active() && game::EditorPlay::active()->watching()); ++i) steps(1);
  ASSERT_TRUE(game::EditorPlay::active() && game::EditorPlay::active()->watching());
  pad({Key::Escape});
  steps(1);  // the playback sees the pause the frame after it opened
  EXPECT_FALSE(game::EditorPlay::active()->watching()) << "the playback stopped";
  EXPECT_TRUE(game::UIManager::UIShown) << "the pause menu shows";
  continueToTheEdit(name, &game::UIManager::HomeButton);
  if (HasFatalFailure()) return;

  // Export, then Import brings the same bytes back under a new name.
  click("Editor/Edit/Back");
  ASSERT_TRUE(editor->listing());
  click("Editor/Levels/Export");
  const fs::path shared = dir / "data" / "shared";
  EXPECT_EQ(editor->status(), Notices::format(game::localText("UI_EDITOR_EXPORTED"), {fs::absolute(shared / (name + ".lvl")).string()}))
      << "the whole path of the exported file is said";
  EXPECT_EQ(qt_test::fileText(shared / (name + ".lvl")), levelText);
  EXPECT_EQ(qt_test::fileText(shared / (name + ".solution")), solutionText);
  click("Editor/Levels/Import");
  click("Editor/Levels/Row1");
  const std::string imported = editor->selectedName();
  ASSERT_NE(imported, name);
  EXPECT_EQ(qt_test::fileText(levels / (imported + ".lvl")), levelText);
  EXPECT_EQ(qt_test::fileText(levels / (imported + ".solution")), solutionText);
}

TEST_F(EditorScreensTest, TheListRenamesDuplicatesAndDeletesWithAConfirmation) {
  click("Editor/Levels/New");
  click("Editor/Edit/Back");
  click("Editor/Levels/Duplicate");
  EXPECT_EQ(editor->names(), (std::vector<std::string>{"Level 1", "Level 1 2"}));
  // Rename with the keys: the typed name replaces the selected one's.
  click("Editor/Levels/Rename");
  for (int i = 0; i < 9; ++i) keys({}, Key::Backspace);
  keys({Key::LeftShift}, Key::C);
  keys({}, Key::A);
  keys({}, Key::V);
  keys({}, Key::E);
  click("Editor/TextEntry/Plate/Key2");  // an on-screen key, as a finger types
  keys({}, Key::Return);
  EXPECT_EQ(editor->names(), (std::vector<std::string>{"Cave2", "Level 1"}));
  // Delete asks first; Cancel keeps the level.
  click("Editor/Levels/Delete");
  click("Editor/Confirm/Plate/Cancel");
  EXPECT_EQ(editor->names().size(), 2u);
  click("Editor/Levels/Delete");
  click("Editor/Confirm/Plate/Delete");
  EXPECT_EQ(editor->names(), (std::vector<std::string>{"Level 1"}));
}

// A device that hands files to the player itself, as the browser's page does with a download
// and its file picker.
class HandingServices final : public DeviceServices {
public:
  std::vector<std::pair<std::string, std::string>> offered;
  int picks = 0;
  SystemLanguage systemLanguage() const override { return SystemLanguage::Unknown; }
  bool offerFile(std::string_view name, std::string_view bytes) override {
    offered.emplace_back(name, bytes);
    return true;
  }
  bool pickLevelFile() override {
    ++picks;
    return true;
  }

protected:
  bool launch(const std::vector<std::string>&, std::string&) override { return true; }
};

TEST_F(EditorScreensTest, WhereTheDeviceHandsOutFilesExportIsOneFileWithItsSolutionAndImportUsesItsPicker) {
  auto owned = std::make_unique<HandingServices>();
  HandingServices& device = *owned;
  DeviceServices::install(std::move(owned));
  click("Editor/Levels/New");
  click("Editor/Edit/Back");
  const std::string level = *editor->store().read("Level 1");
  ASSERT_TRUE(editor->store().writeSolution("Level 1", "walk right\n"));
  click("Editor/Levels/Export");
  ASSERT_EQ(device.offered.size(), 1u);
  EXPECT_EQ(device.offered[0].first, "Level 1.lvl");
  EXPECT_EQ(device.offered[0].second, game::withSolution(level, "walk right\n"));
  EXPECT_FALSE(fs::exists(dir / "data" / "shared" / "Level 1.lvl")) << "nothing goes to a folder the player cannot reach";

  // Import opens the device's picker; the file picked comes back and is checked as any other.
  click("Editor/Levels/Import");
  EXPECT_EQ(device.picks, 1);
  const fs::path picked = dir / "picked.lvl";
  std::ofstream(picked, std::ios::binary) << device.offered[0].second;
  editor->importFile(picked);
  EXPECT_EQ(editor->store().read("picked"), level);
  EXPECT_EQ(editor->store().solution("picked"), "walk right\n");
  std::ofstream(picked, std::ios::binary) << "grid\n@@O\n###\n";
  editor->importFile(picked);
  EXPECT_EQ(editor->status(), Notices::format(game::localText("UI_EDITOR_IMPORT_REFUSED"),
                                              {"picked.lvl:2:2: a second player start; a level has one '@'"}));
  DeviceServices::install(nullptr);
}

TEST_F(EditorScreensTest, TheLevelsSettingsAndSectionsAreSetOnScreen) {
  click("Editor/Levels/New");
  ASSERT_TRUE(editor->editing());
  auto setting = [&](int n) { click("Editor/Edit/Setting" + std::to_string(n)); };
  // The first half: world, level number, floating, still, title; the last button turns halves.
  setting(2);
  setting(2);
  EXPECT_EQ(editor->model()->header().level, 3);
  setting(6);
  // The second half: the backdrop (the world's own, then each art scene), the ambience and the
  // sections.
  setting(1);
  EXPECT_EQ(editor->model()->header().artScene, 94);
  EXPECT_FALSE(session->world().find("Editor/Edit/Setting5")->getComponent<game::ButtonBase>()->interactable)
      << "the first section cannot be removed";
  setting(4);
  ASSERT_EQ(editor->model()->sectionCount(), 2);
  EXPECT_EQ(editor->model()->width(1), editor->model()->width(0));
  brush('D');
  clickAt(cellPoint(2, 2));
  EXPECT_EQ(editor->model()->at({1, 2, 2}), 'D') << "the new section is the one shown";
  setting(5);
  EXPECT_EQ(editor->model()->sectionCount(), 1);
  click("Editor/Edit/Undo");
  EXPECT_EQ(editor->model()->sectionCount(), 2) << "a removed section comes back with undo";
  const std::string text = editor->model()->text();
  EXPECT_NE(text.find("level 3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("art 94\n"), std::string::npos) << text;

  // A tutorial step: its hint is chosen from the tutorial's texts, its star on the grid (a
  // second choice of the same star takes it back).
  brush('*');
  clickAt(cellPoint(4, 6));
  brush('1');
  clickAt(cellPoint(2, 7));
  setting(1);
  const game::CellRef step{0, 2, 7};
  EXPECT_TRUE(editor->model()->settings(step).hint.starts_with("TUTOR_")) << editor->model()->settings(step).hint;
  EXPECT_EQ(session->world().find("Editor/Edit/Status")->getComponent<Text>()->text,
            game::KeyBindings::withKeyNames(game::localText(editor->model()->settings(step).hint)))
      << "the status line says the step's hint";
  setting(2);
  clickAt(cellPoint(4, 6));
  EXPECT_EQ(editor->model()->settings(step).star, (game::CellRef{0, 4, 6}));
  setting(2);
  clickAt(cellPoint(4, 6));
  EXPECT_EQ(editor->model()->settings(step).star, std::nullopt);
}

TEST_F(EditorScreensTest, AGamepadTypesANameWithTheOnScreenKeys) {
  click("Editor/Levels/New");
  click("Editor/Edit/Back");
  click("Editor/Levels/Rename");
  steps(2);
  // The focus starts on Q; B erases (twice empties "Level 1" down to "Level"), the d-pad walks
  // the keys, A presses the focused one, and none of the gamepad's buttons types its own key.
  pad({}, InputButton::Cancel);
  pad({}, InputButton::Cancel);
  pad({Key::Right});                        // W
  pad({Key::Space}, InputButton::Submit);   // A: types the focused key, not a space
  pad({Key::Up});                           // 2, above W
  pad({Key::Space}, InputButton::Submit);
  pad({Key::E});                            // a shoulder: types nothing
  pad({Key::Escape});                       // Start takes the text
  steps(2);
  EXPECT_EQ(editor->names(), (std::vector<std::string>{"LevelW2"}));
  EXPECT_TRUE(editor->listing());
  // The keyboard still types there, and its Escape leaves without renaming.
  click("Editor/Levels/Rename");
  keys({}, Key::Q);
  keys({}, Key::Escape);
  steps(2);
  EXPECT_EQ(editor->names(), (std::vector<std::string>{"LevelW2"}));
}

TEST_F(EditorScreensTest, TheKeysMoveTheCursorPlaceAndPick) {
  click("Editor/Levels/New");
  ASSERT_TRUE(editor->editing());
  // The focus starts on the grid; Submit gives the keys to the cursor.
  keys({}, Key::Return);
  steps(8);
  ASSERT_TRUE(editor->cursorMode());
  for (int i = 0; i < 3; ++i) keys({}, Key::Right);
  for (int i = 0; i < 7; ++i) keys({}, Key::Down);
  EXPECT_EQ(editor->cursor(), (game::CellRef{0, 3, 7}));
  keys({}, Key::Delete);
  EXPECT_EQ(editor->model()->at({0, 3, 7}), '.');
  keys({}, Key::Up);
  keys({}, Key::Return);  // the brush at the start is brick
  EXPECT_EQ(editor->model()->at({0, 3, 6}), '#');
  // P takes the kind under the cursor as the brush.
  keys({}, Key::Right);
  keys({}, Key::Right);
  keys({}, Key::Right);
  keys({}, Key::Down);
  EXPECT_EQ(editor->model()->at(editor->cursor()), 'O');
  keys({}, Key::P);
  EXPECT_EQ(editor->brush(), 'O');
  // Escape gives the keys back to the buttons; another Escape leaves for the list.
  keys({}, Key::Escape);
  EXPECT_FALSE(editor->cursorMode());
  keys({}, Key::Escape);
  steps(10);
  EXPECT_TRUE(editor->listing());
}

// --import: a level file given on the command line joins the player's levels as Import takes it;
// one the checker refuses is told on screen with its problems.
class ImportOptionTest : public qt_test::FreshSessionTest {};

TEST_F(ImportOptionTest, AGoodFileJoinsThePlayersLevelsAndABadOneIsToldWithItsProblems) {
  const fs::path good = dir / "From a friend.lvl", bad = dir / "Broken.lvl";
  std::ofstream(good, std::ios::binary) << game::withSolution("grid\n@.O\n###\n", "walk right\n");
  std::ofstream(bad, std::ios::binary) << "grid\n@.\n###\n";
  app::RunOptions o;
  o.scene = 1;
  o.importFile = good.string();
  startSession(o);
  game::LevelStore store = game::LevelStore::inDataFolder();
  EXPECT_EQ(store.names(), std::vector<std::string>{"From a friend"});
  EXPECT_EQ(store.solution("From a friend"), "walk right\n");

  o.importFile = bad.string();
  startSession(o);
  EXPECT_EQ(store.names(), std::vector<std::string>{"From a friend"});
  const std::optional<Notice> notice = Notices::front();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->textId, "UI_EDITOR_IMPORT_REFUSED");
  ASSERT_EQ(notice->args.size(), 1u);
  EXPECT_NE(notice->args[0].find("Broken.lvl"), std::string::npos) << notice->args[0];
}

}  // namespace

TEST_F(EditorScreensTest, ATallScreenPutsTheGridAcrossTheTopAndThePanelsBelowIt) {
  click("Editor/Levels/New");
  ASSERT_TRUE(editor->editing());
  auto screen = [&](int w, int h) {
    input->frame.screenWidth = w;
    input->frame.screenHeight = h;
    steps(2);
  };
  auto corners = [&](const std::string& path) {  // bottom left, top left, top right, bottom right
    Object* o = session->world().find(path);
    EXPECT_NE(o, nullptr) << path;
    return o->getComponent<RectTransform>()->screenCorners();
  };
  // A phone held upright: the grid spans the screen's width, the palette lies below it.
  screen(600, 1000);
  {
    const auto grid = corners("Editor/Edit/Grid"), brush = corners("Editor/Edit/Brush0");
    EXPECT_GT(grid[2].x - grid[1].x, 0.9f * 600);
    EXPECT_LT(brush[1].y, grid[0].y) << "the palette is under the grid";
  }
  // The cells are where the pointer finds them.
  brush('#');
  clickAt(cellPoint(2, 2));
  EXPECT_EQ(editor->model()->at({0, 2, 2}), '#');
  // Back to a wide screen: the palette beside the grid again.
  screen(1280, 720);
  const auto grid = corners("Editor/Edit/Grid"), brush = corners("Editor/Edit/Brush0");
  EXPECT_LT(brush[2].x, grid[1].x) << "the palette is left of the grid";
  clickAt(cellPoint(3, 2));
  EXPECT_EQ(editor->model()->at({0, 3, 2}), '#');
}
