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
#include "engine/ui/rect_transform.h"
#include "flow/editor_play.h"
#include "flow/ui_manager.h"
#include "harness/solution_run.h"
#include "menus/ui_build.h"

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
  void steps(int n) {
    for (int i = 0; i < n; ++i) session->step();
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
  // Continue after the portal of a level played from the editor: back to the same edit.
  void continueToTheEdit(const std::string& name) {
    session->world().findObjectOfType<game::UIManager>()->ContinueButton();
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

  // Export, then Import brings the same bytes back under a new name.
  click("Editor/Edit/Back");
  ASSERT_TRUE(editor->listing());
  click("Editor/Levels/Export");
  const fs::path shared = dir / "data" / "shared";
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

}  // namespace
