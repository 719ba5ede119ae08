// Level files: the header, the grid's legend and cell positions, the links, and the checks that
// reject a level with a clear file:line:column message.
#include <gtest/gtest.h>

#include "levels/level_builder.h"
#include "levels/level_file.h"

namespace levels_test {
namespace {

using game::Cell;
using game::parseLevel;

// A small level that passes every check: 8 columns by 5 rows, start, three stars, portal.
const char* const kGood =
    "# a comment\n"
    "world 2\n"
    "level 4\n"
    "title LEVEL_2_4\n"
    "rotation yes\n"
    "grid\n"
    "########\n"
    "#*....O#\n"
    "#@.*=%*#\n"
    "###^S###\n"
    "########\n";

// Parses one good level and checks each kind of result in turn: header values, grid size, cell
// centres, and where a placed element sits both in the grid and in the text.
TEST(LevelFileTest, ReadsTheHeaderGridAndCellCentres) {
  const auto parsed = parseLevel(kGood, "good.lvl");
  // The streamed message is evaluated only when the assertion fails, so front() is never called on
  // an empty problem list. The same holds for the other assertions that print the first problem.
  ASSERT_TRUE(parsed.ok()) << parsed.problems.front().text("good.lvl");
  // A reference into parsed, which therefore has to outlive lv and the Placed pointers taken from
  // it below.
  const game::LevelFile& lv = parsed.level;
  EXPECT_EQ(lv.world, 2);
  EXPECT_EQ(lv.level, 4);
  // Records count from zero with 15 levels to a world: (2 - 1) * 15 + (4 - 1) = 18.
  EXPECT_EQ(lv.record(), 18);
  EXPECT_EQ(lv.title, "LEVEL_2_4");
  EXPECT_EQ(lv.width(), 8);
  EXPECT_EQ(lv.height(), 5);
  EXPECT_EQ(lv.all(Cell::Star).size(), 3u);
  // Cell centres: x on half units, y on whole units, the grid around the level root's origin.
  EXPECT_EQ(lv.cellCentre(0, 0), engine::Vec2(-3.5f, 2.0f));
  // Rows count downwards while y grows upwards, so the last row has the lowest y: x = 7 - 4 + 0.5
  // = 3.5 and y = 2 - 4 = -2.
  EXPECT_EQ(lv.cellCentre(7, 4), engine::Vec2(3.5f, -2.0f));
  const game::Placed* start = lv.all(Cell::PlayerStart).front();
  EXPECT_EQ(start->column, 1);
  EXPECT_EQ(start->row, 2);
  EXPECT_EQ(start->line, 9);
  // Stars are numbered in reading order: rows top to bottom, each left to right.
  EXPECT_EQ(lv.find(Cell::Star, 2)->column, 3);
}

// Horizontal runs come first, in reading order, and the cells they leave over are then joined down
// the columns. The bottom corners belong to the floor's run of 8, so the side walls are 3 long
// rather than 4. In row 2 the ice and the brick beside it stay separate because a run holds one
// kind.
TEST(LevelFileTest, SolidBricksOfOneKindShareOneColliderPerRun) {
  const auto parsed = parseLevel(
      "grid\n"
      "#......#\n"
      "#.@..O.#\n"
      "#==##..#\n"
      "########\n",
      "runs.lvl");
  // The text has no header at all, so this also shows that the header entries may be left out.
  ASSERT_TRUE(parsed.ok());
  // Tuples let the whole list be compared at once, so the order of the runs is part of what is
  // checked.
  std::vector<std::tuple<Cell, int, int, int, bool>> runs;
  for (const game::BrickRun& r : game::brickRuns(parsed.level)) runs.emplace_back(r.cell, r.column, r.row, r.length, r.upright);
  const std::vector<std::tuple<Cell, int, int, int, bool>> expected = {
      {Cell::Ice, 1, 2, 2, false},   {Cell::Brick, 3, 2, 2, false}, {Cell::Brick, 0, 3, 8, false},
      {Cell::Brick, 0, 0, 3, true},  {Cell::Brick, 7, 0, 3, true}};
  EXPECT_EQ(runs, expected);
}

TEST(LevelFileTest, ProblemsNameTheLineColumnAndWhatToDo) {
  struct Case {
    const char* name;
    // An owning string, because many cases are joined from pieces at run time and a pointer into
    // such a temporary would dangle.
    std::string text;
    std::string expected;  // part of the first problem's text
  };
  const std::string floor = "########\n";
  // Positions in messages count from one: in "#@..O.?#" the '?' has index 6 on the second line,
  // hence 2:7. Only the first problem is compared, so each text should break one rule, or at least
  // report the intended one first. A problem of the level as a whole, such as a missing portal,
  // carries no line or column.
  const std::vector<Case> cases = {
      {"unknown character", "grid\n#@..O.?#\n" + floor, "bad.lvl:2:7: unknown grid character '?'"},
      {"no player start", "grid\n#....O.#\n" + floor, "bad.lvl: no player start"},
      {"no portal", "grid\n#@.....#\n" + floor, "bad.lvl: no exit portal"},
      {"boss without boss portal", "grid\n#@..M..#\n" + floor, "no boss portal"},
      {"four stars", "grid\n#@****O#\n" + floor, "bad.lvl:2:6: a fourth star"},
      {"teleporter without destination", "grid\n#@.T.O.#\n" + floor, "bad.lvl:2:4: teleporter 1 has no destination"},
      {"teleporter to a missing destination", "grid\n#@.T.O.#\n" + floor + "links\nteleporter 1 to 2\n",
       "goes to destination 2"},
      {"lift without span", "grid\n#......#\n#@.L.O.#\n" + floor, "bad.lvl:3:4: lift 1 has no span"},
      {"too wide to turn", "grid\n#@.......O#\n##########\n", "a level that turns must keep within 4.5"},
      {"too tall even unturned", "rotation no\ngrid\n#\n#\n#\n#\n#\n#\n#\n#\n#@O\n###\n", "16 columns by 9 rows"},
      {"bad header value", "world 7\ngrid\n#@...O.#\n" + floor, "bad.lvl:1:7: world: expected a whole number from 1 to 6"},
      {"unknown header entry", "colour red\ngrid\n#@...O.#\n" + floor, "bad.lvl:1:1: unknown header entry \"colour\""},
      {"step without hint", "grid\n#@.1.O.#\n" + floor, "bad.lvl:2:4: tutorial step 1 has no hint"},
      {"first step's star", "grid\n#@*1.O.#\n" + floor + "links\nstep 1 hint H star 1\n", "whose star is never revealed"},
      {"unknown link", "grid\n#@...O.#\n" + floor + "links\ndoor 1\n", "bad.lvl:5:1: unknown link \"door\""},
      {"no grid", "world 1\n", "bad.lvl: no grid"},
      {"start in a later section", "grid\n#...O..#\n" + floor + "section\n#@D....#\n" + floor,
       "bad.lvl:5:2: the player start must lie in the first map section"},
      {"a section nothing leads to", "grid\n#@...O.#\n" + floor + "section\n#......#\n" + floor,
       "bad.lvl:4:1: section 2 has no teleport destination"},
      {"an empty section", "grid\n#@...O.#\n" + floor + "section\n\nlinks\n", "bad.lvl:4:1: section 2 has no rows"},
      {"a section too wide to turn", "grid\n#@...O.#\n" + floor + "section\n#D.......#\n",
       "bad.lvl:4:1: section 2: the play area reaches 5 units across"},
      {"section among the links", "grid\n#@...O.#\n" + floor + "links\nsection\n", "bad.lvl:5:1: \"section\" starts a map section"},
      // One long row would otherwise fill out every row of the section to its length.
      {"a row past the bound", "grid\n#@...O.#" + std::string(100, '.') + "\n" + floor,
       "bad.lvl:2:65: a grid row of 108 cells; a map section has at most 64 columns and rows"},
      {"rows past the bound", [&] {
         std::string t = "grid\n#@...O.#\n";
         for (int i = 0; i < 70; ++i) t += "#\n";
         return t + floor;
       }(),
       "bad.lvl:66:1: a map section of 72 rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parseLevel(c.text, "bad.lvl");
    // Stops at the first text that parses without a problem, since front() below needs a non-empty
    // list. The cases after it are then not run.
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.problems.front().text("bad.lvl").find(c.expected), std::string::npos)
        << parsed.problems.front().text("bad.lvl");
  }
}

// The start is in the first section and the portal in the second, and the level still passes, so
// these are looked for across the whole level. The link to destination 1 is what leads into the
// second section.
TEST(LevelFileTest, MapSectionsHaveGridsOfTheirOwnAndNumberElementsAcrossThem) {
  const auto parsed = parseLevel(
      "grid\n"
      "#@.*T.#\n"
      "#######\n"
      "section\n"
      "#D*O#\n"
      "#####\n"
      "links\n"
      "teleporter 1 to 1\n",
      "sections.lvl");
  ASSERT_TRUE(parsed.ok()) << parsed.problems.front().text("sections.lvl");
  const game::LevelFile& lv = parsed.level;
  ASSERT_EQ(lv.sections.size(), 2u);
  // With an odd width the centres still fall on half units: column 0 of 5 is at 0 - 2 + 0.5 =
  // -1.5, not -2, so the grid sits half a unit to the right of its root.
  EXPECT_EQ(lv.sections[1].width(), 5);
  // Each section is centred on its own root.
  EXPECT_EQ(lv.sections[1].cellCentre(0, 0), engine::Vec2(-1.5f, 1.0f));
  // Numbering runs on from section to section: the first holds star 1, so the only star of the
  // second is star 2. Its column starts again from zero in its own grid, while its line still
  // counts through the whole file.
  const game::Placed* second = lv.find(Cell::Star, 2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->section, 1);
  EXPECT_EQ(second->column, 2);
  EXPECT_EQ(second->line, 5);
  // The index counts from zero and the name from one.
  EXPECT_EQ(game::LevelFile::sectionName(1), "Map2");
}

// Parsing goes on after a bad character, and the checks on the whole level still run, so an author
// sees all four problems in one pass.
TEST(LevelFileTest, ListsEveryProblemOfAFile) {
  const auto parsed = parseLevel("grid\n#?.....#\n#.!....#\n########\n", "bad.lvl");
  // Two unknown characters, no start, no portal.
  ASSERT_EQ(parsed.problems.size(), 4u);
  // The second problem is the '!' at index 2 of the third line, so unknown characters are listed
  // in file order, ahead of the missing start and portal.
  EXPECT_EQ(parsed.problems[1].line, 3);
  EXPECT_EQ(parsed.problems[1].column, 3);
  // A section too large to read is the one problem: what it holds is not reported missing.
  EXPECT_EQ(parseLevel("grid\n#@...O.#" + std::string(100, '.') + "\n########\n", "bad.lvl").problems.size(), 1u);
}

TEST(LevelFileTest, AFlatLevelThatDoesNotTurnMayUseTheWholeWidth) {
  // Sixteen cells, exactly the widest a level may be without turning. Half of that is 8 units,
  // well past the 4.5 allowed once it turns, so the same grid fails with only the rotation entry
  // changed.
  const std::string row = "#@............O#\n";
  EXPECT_TRUE(parseLevel("rotation no\ngrid\n" + row + std::string(16, '#') + "\n", "wide.lvl").ok());
  EXPECT_FALSE(parseLevel("rotation yes\ngrid\n" + row + std::string(16, '#') + "\n", "wide.lvl").ok());
}

}  // namespace
}  // namespace levels_test
