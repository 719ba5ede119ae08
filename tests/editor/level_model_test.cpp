// The level editor's model: files open and save again unchanged, edits keep what they did not
// touch, every command is undoable, links stay with their elements, and the checker's problems
// land on the cells they concern.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "editor/level_model.h"
#include "engine/content/resources.h"

namespace editor_test {
namespace {

namespace fs = std::filesystem;
using game::CellRef;
using game::LevelModel;

// Two sections joined by a teleporter, a lift with its switch, a wind brick, comments in the
// header and the links, a step with a hint.
const char* const kLevel =
    "# A level with a bit of everything.\n"
    "world 3\n"
    "level 7   # the seventh\n"
    "title LEVEL_3_7\n"
    "\n"
    "grid\n"
    "########\n"
    "#..|...#\n"
    "#@.L.TW#\n"
    "#_1*..O#\n"
    "########\n"
    "section\n"
    "#####\n"
    "#D..#\n"
    "#####\n"
    "links\n"
    "# the lift waits for its switch\n"
    "lift 1   switches 1\n"
    "teleporter 1 to 1\n"
    "\n"
    "wind 1 group B dir up\n"
    "step 1 hint TUTOR_WALK\n";

std::string row(const LevelModel& m, int section, int r) {
  std::string s;
  for (int c = 0; c < m.width(section); ++c) s += m.at({section, c, r});
  return s;
}

// The links part of a level's text, from the line after "links".
std::string linksOf(const std::string& text) {
  const size_t at = text.find("\nlinks\n");
  return at == std::string::npos ? "" : text.substr(at + 7);
}

TEST(LevelModelTest, EveryShippedLevelSavesByteIdenticalUntouchedAndAfterUndo) {
  int files = 0;
  for (const auto& e : fs::directory_iterator(fs::path(QT_CONTENT_DIR) / "levels")) {
    if (e.path().extension() != ".lvl") continue;
    ++files;
    const std::string text = *engine::Resources::readFile(e.path());
    LevelModel m = LevelModel::fromText(text);
    EXPECT_EQ(m.text(), text) << e.path();
    EXPECT_TRUE(m.problems().empty()) << e.path() << ": " << m.problems().front().message;
    // An edit and its undo leave the file as it was; written out with the edit, it reads back
    // as the same level.
    ASSERT_TRUE(m.paint({0, 0, 0}, m.at({0, 0, 0}) == '#' ? '=' : '#')) << e.path();
    const std::string edited = m.text();
    EXPECT_NE(edited, text);
    EXPECT_EQ(LevelModel::fromText(edited).state(), m.state()) << e.path();
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.text(), text) << e.path();
  }
  EXPECT_EQ(files, 90);
}

TEST(LevelModelTest, AnEditRewritesOnlyWhatItChangedAndKeepsComments) {
  LevelModel m = LevelModel::fromText(kLevel);
  ASSERT_EQ(m.text(), kLevel);
  EXPECT_TRUE(m.problems().empty()) << m.problems().front().message;
  EXPECT_EQ(m.settings({0, 3, 2}).switches, (std::vector<CellRef>{{0, 1, 3}}));
  EXPECT_EQ(m.settings({0, 5, 2}).destination, (CellRef{1, 1, 1}));
  EXPECT_EQ(m.settings({0, 6, 2}).windGroup, 'B');

  // A star in the second section: that section's rows are written anew, the rest stays as it was.
  ASSERT_TRUE(m.paint({1, 2, 1}, '*'));
  const std::string expected = std::string(kLevel).replace(std::string(kLevel).find("#D..#"), 5, "#D*.#");
  EXPECT_EQ(m.text(), expected);

  // A changed header value keeps its comment; a new entry goes before the grid.
  game::LevelHeader h = m.header();
  h.level = 8;
  h.ambience = "rain";
  ASSERT_TRUE(m.setHeader(h));
  EXPECT_NE(m.text().find("level 8  # the seventh\n"), std::string::npos) << m.text();
  EXPECT_NE(m.text().find("title LEVEL_3_7\n\nambience rain\ngrid\n"), std::string::npos) << m.text();

  // A changed link is rewritten in its place; comments, blank lines and the other links stay.
  ASSERT_TRUE(m.setWind({0, 6, 2}, 'A', 2));
  EXPECT_EQ(linksOf(m.text()),
            "# the lift waits for its switch\n"
            "lift 1   switches 1\n"
            "teleporter 1 to 1\n"
            "\n"
            "wind 1 group A dir left\n"
            "step 1 hint TUTOR_WALK\n");
}

// One editing case: commands on the fixture, then the rows and links expected.
struct EditCase {
  const char* name;
  std::function<bool(LevelModel&)> edit;
  std::vector<std::string> rows;  // section 0 after the edit
  std::string links;              // the links part after the edit
};

TEST(LevelModelTest, EditingCommandsChangeCellsAndKeepLinksWithTheirElements) {
  const std::vector<std::string> rows = {"########", "#..|...#", "#@.L.TW#", "#_1*..O#", "########"};
  const std::string links = "# the lift waits for its switch\nlift 1   switches 1\nteleporter 1 to 1\n\nwind 1 group B dir up\nstep 1 hint TUTOR_WALK\n";
  const EditCase cases[] = {
      {"paint and erase", [](LevelModel& m) { return m.paint({0, 2, 1}, '^') && m.erase({0, 6, 3}); },
       {"########", "#.^|...#", "#@.L.TW#", "#_1*...#", "########"}, links},
      {"fill a rectangle (either corner first)", [](LevelModel& m) { return m.fillRect({0, 6, 1}, {0, 4, 1}, '='); },
       {"########", "#..|===#", "#@.L.TW#", "#_1*..O#", "########"}, links},
      // A teleporter painted before the first one takes number 1: the old one's link follows it.
      {"a new element renumbers the links", [](LevelModel& m) { return m.paint({0, 1, 1}, 'T'); },
       {"########", "#T.|...#", "#@.L.TW#", "#_1*..O#", "########"},
       "# the lift waits for its switch\nlift 1   switches 1\nteleporter 2 to 1\n\nwind 1 group B dir up\nstep 1 hint TUTOR_WALK\n"},
      // Painting over the switch drops it from its lift; over the wind brick drops its link.
      {"painting over a linked element drops its links", [](LevelModel& m) { return m.paint({0, 1, 3}, '#') && m.paint({0, 6, 2}, '.'); },
       {"########", "#..|...#", "#@.L.T.#", "##1*..O#", "########"},
       "# the lift waits for its switch\nlift 1 switches\nteleporter 1 to 1\n\nstep 1 hint TUTOR_WALK\n"},
      {"a selection moves with its settings", [](LevelModel& m) { return m.moveSelection({0, 5, 2}, {0, 6, 2}, -1, -1); },
       {"########", "#..|TW.#", "#@.L...#", "#_1*..O#", "########"}, links},
      {"a new link is added at the end", [](LevelModel& m) {
         return m.setStep({0, 2, 3}, "TUTOR_JUMP", CellRef{0, 3, 3}) && m.setWindGroupStart('B', true);
       },
       rows, "# the lift waits for its switch\nlift 1   switches 1\nteleporter 1 to 1\n\nwind 1 group B dir up\nstep 1 hint TUTOR_JUMP star 1\nwindgroup B on\n"},
      {"a lift brings its span", [](LevelModel& m) { return m.paint({0, 4, 3}, 'L'); },
       {"########", "#..||..#", "#@.L|TW#", "#_1*L.O#", "########"}, links},
      {"a move off the grid is refused", [](LevelModel& m) { return !m.moveSelection({0, 5, 2}, {0, 6, 2}, 2, 0); }, rows, links},
      {"commands that do not apply are refused", [](LevelModel& m) {
         return !m.paint({0, 8, 0}, '#') && !m.paint({0, 1, 1}, '?') && !m.setWind({0, 5, 2}, 'A', 0) &&
                !m.setTeleporter({0, 5, 2}, {0, 1, 1}) && !m.setLiftSwitches({0, 3, 2}, {{0, 2, 3}}) &&
                !m.setStep({0, 2, 3}, "TWO WORDS", std::nullopt) && !m.paint({0, 1, 2}, '@') && !m.canUndo();
       },
       rows, links},
  };
  for (const EditCase& c : cases) {
    LevelModel m = LevelModel::fromText(kLevel);
    EXPECT_TRUE(c.edit(m)) << c.name;
    for (int r = 0; r < m.height(0); ++r) EXPECT_EQ(row(m, 0, r), c.rows[static_cast<size_t>(r)]) << c.name << " row " << r;
    EXPECT_EQ(linksOf(m.text()), c.links) << c.name;
    // What is written reads back as the same level.
    EXPECT_EQ(LevelModel::fromText(m.text()).text(), m.text()) << c.name;
  }
}

TEST(LevelModelTest, UndoAndRedoStepThroughEveryChange) {
  LevelModel m;
  const std::string fresh = m.text();
  EXPECT_TRUE(m.problems().empty());
  // A stroke of the brush is one step.
  m.beginGroup();
  for (int c = 1; c < 7; ++c) m.paint({0, c, 6}, '#');
  m.endGroup();
  const std::string stroke = m.text();
  ASSERT_TRUE(m.paint({0, 3, 7}, '*'));
  const std::string star = m.text();
  game::LevelHeader h = m.header();
  h.rotation = false;
  ASSERT_TRUE(m.setHeader(h));
  EXPECT_NE(m.text().find("rotation no\n"), std::string::npos);
  const std::string still = m.text();

  const std::vector<std::string> back = {star, stroke, fresh};
  for (const std::string& want : back) {
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.text(), want);
  }
  EXPECT_FALSE(m.undo());
  ASSERT_TRUE(m.redo());
  ASSERT_TRUE(m.redo());
  EXPECT_EQ(m.text(), star);
  // A new change after undoing forgets what could be redone.
  ASSERT_TRUE(m.erase({0, 1, 7}));
  EXPECT_FALSE(m.canRedo());
  EXPECT_FALSE(m.paint({0, 1, 7}, '.')) << "painting what is there is no change";
}

TEST(LevelModelTest, AStrayCarriageReturnInARowStaysAnUnknownCellThroughAMove) {
  // Moved to the end of its row, a '\r' kept as it is would end the line and vanish.
  LevelModel m = LevelModel::fromText("grid\r\n#@.O\r\n##\r#\r\n");
  ASSERT_TRUE(m.moveSelection({0, 2, 1}, {0, 2, 1}, 1, 0));
  const LevelModel again = LevelModel::fromText(m.text());
  EXPECT_EQ(row(again, 0, 1), row(m, 0, 1));
  const auto problems = again.problems();
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems.front().cell, (CellRef{0, 3, 1})) << problems.front().message;
}

TEST(LevelModelTest, TheCheckersProblemsLandOnTheirCells) {
  LevelModel m = LevelModel::fromText(kLevel);
  ASSERT_TRUE(m.paint({0, 4, 3}, '@'));       // a second start
  ASSERT_TRUE(m.paint({0, 3, 1}, '.'));       // the lift loses its span
  ASSERT_TRUE(m.paint({1, 1, 1}, '#'));       // the second section loses its destination
  ASSERT_TRUE(m.addSection(3, 3));            // a third section, empty
  std::vector<std::pair<std::optional<CellRef>, int>> where;
  for (const game::ModelProblem& p : m.problems()) where.emplace_back(p.cell, p.section);
  const std::vector<std::pair<std::optional<CellRef>, int>> expected = {
      {CellRef{0, 4, 3}, 0},   // the second start
      {std::nullopt, 1},       // section 2 has no destination
      {std::nullopt, 2},       // section 3 neither
      {CellRef{0, 5, 2}, 0},   // the teleporter's destination is gone
      {CellRef{0, 3, 2}, 0},   // the lift has no span
  };
  EXPECT_EQ(where, expected);
  // Removing the third section and undoing the rest leaves a level the checker passes.
  ASSERT_TRUE(m.removeSection(2));
  while (m.canUndo()) m.undo();
  EXPECT_TRUE(m.problems().empty());
  EXPECT_EQ(m.text(), kLevel);
}

}  // namespace
}  // namespace editor_test
