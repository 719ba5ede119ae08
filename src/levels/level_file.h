#pragma once
// Level files (".lvl", documented in docs/levels.md): a header, a grid of one character per
// cell and a links section for what the grid cannot show. `parseLevel` reads and checks one;
// the builder (level_builder.h) turns a parsed level into the level scene.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "levels/scene_layout.h"

namespace game {

/// The most a level file or a solution file may hold: a level of the largest grid with every
/// cell written out is a few tens of kilobytes.
inline constexpr size_t kLevelFileCap = size_t{1} << 20;
/// The most columns and rows a map section's grid may have. Short rows are filled out to the
/// longest, so without a bound one long row in a file of many short ones would cost the longest
/// row's length for every row; the play area must fit the 16 x 9 view anyway.
inline constexpr size_t kMaxGridSide = 64;

/// What a grid cell holds.
enum class Cell {
  Empty, Brick, Ice, Jelly, Sand, Rope, Spike, SkyWall, Star, Portal, PlayerStart, Box, WindBrick,
  WindSwitch, Lift, LiftSpan, LiftSwitch, Teleporter, Destination, FireflyTrigger, Boss, BossPortal,
  TutorStep, Grass
};

/// Whether a grid character leaves its cell free: air ('.' or a blank) or grass, which only
/// decorates it.
inline bool freeCell(char c) { return c == '.' || c == ' ' || c == '"'; }

/// One entry of the legend: the character, what it places and a line for the documentation.
struct LegendEntry {
  char symbol;
  Cell cell;
  const char* prefab;  // the prefab placed for the cell ("" when the builder makes it itself)
  const char* meaning;
};

/// The legend of the grid, in documentation order.
const std::vector<LegendEntry>& legend();
/// The legend entry of a grid character, or null when it has none.
const LegendEntry* legendEntry(char symbol);

/// A placed element: its kind, its map section and grid cell there, and its number among the
/// elements of its kind (1 for the first in reading order: sections in order, rows top to
/// bottom, each left to right).
struct Placed {
  Cell cell = Cell::Empty;
  int column = 0, row = 0;
  int number = 0;
  int line = 0;     // the file line of its grid row (for messages)
  int section = 0;  // its map section, from 0
};

/// The distance along x between the roots of neighbouring map sections: far enough that no
/// section shows in another's view, a whole number so that every section keeps the grid.
constexpr float kSectionSpacing = 20.0f;

/// One map section: a grid of its own, built under a root of its own, centred on that root.
struct LevelSection {
  std::vector<std::string> grid;  // rows top to bottom, padded to one width
  int line = 0;                   // the file line of its first row (for messages)

  int width() const { return grid.empty() ? 0 : static_cast<int>(grid.front().size()); }
  int height() const { return static_cast<int>(grid.size()); }
  /// The centre of a cell in the section root's axes: x on half units, y on whole units.
  engine::Vec2 cellCentre(int column, int row) const;
};

/// A link line: "lift 1 switches 1 2", "wind 2 group B dir up", "windgroup B off",
/// "teleporter 1 to 2", "step 1 hint TUTOR_WALK star 1".
struct LiftLink {
  int lift = 0;
  std::vector<int> switches;
};
struct WindLink {
  int brick = 0;
  char group = 'A';
  int turns = 0;  // quarter turns counter-clockwise from blowing toward +x
};
struct TeleportLink {
  int teleporter = 0;
  int destination = 0;
};
struct StepLink {
  int step = 0;
  std::string hint;  // localisation id of the step's hint
  int star = 0;      // the star revealed when the step begins (0: none)
};

struct LevelFile {
  std::string file;  // for messages
  int world = 1;     // 1 to 6
  int level = 1;     // 1 to 15
  std::string title;
  bool floating = false;
  bool rotation = true;
  int artScene = -1;  // build index of the art scene; -1: the world's own
  std::string ambience;
  std::vector<LevelSection> sections;  // the map sections in file order; the first is the level root
  std::vector<Placed> placed;          // every non-empty cell except solid bricks, in reading order
  std::vector<LiftLink> lifts;
  std::vector<WindLink> winds;
  bool windAOn = true, windBOn = false;
  std::vector<TeleportLink> teleports;
  std::vector<StepLink> steps;

  /// The first section's size in cells.
  int width() const { return sections.empty() ? 0 : sections.front().width(); }
  int height() const { return sections.empty() ? 0 : sections.front().height(); }
  /// The record index (0 to 89) and build index (record + 3) of the level.
  int record() const { return layout::recordOfLevel(world - 1, level); }
  /// The centre of a cell of the first section in the level root's axes.
  engine::Vec2 cellCentre(int column, int row) const;
  /// The root object's name of section s (from 0): "Map", then "Map2", "Map3", ...
  static std::string sectionName(int s);
  /// Where the root of section s stands in the scene.
  static engine::Vec2 sectionOrigin(int s) { return {kSectionSpacing * static_cast<float>(s), 0.0f}; }
  /// Elements of one kind in reading order.
  std::vector<const Placed*> all(Cell cell) const;
  const Placed* find(Cell cell, int number) const;
};

/// A problem found in a level file, with where it is (line and column from 1; 0 when the
/// problem belongs to the whole file).
struct LevelProblem {
  int line = 0, column = 0;
  std::string message;
  /// "file:line:column: message".
  std::string text(const std::string& file) const;
};

struct LevelParse {
  LevelFile level;
  std::vector<LevelProblem> problems;
  bool ok() const { return problems.empty(); }
};

/// The half-width and half-height of the view in world units (16 x 9).
constexpr float kViewHalfWidth = 8.0f;
constexpr float kViewHalfHeight = 4.5f;

/// The text without the white space around it, as the parser reads words and keywords.
std::string trimmed(std::string_view s);

/// Parses and checks level text; `file` names it in messages. Every problem is listed.
LevelParse parseLevel(std::string_view text, const std::string& file);
/// Reads and parses a level file (a file that cannot be read is one problem).
LevelParse loadLevelFile(const std::filesystem::path& path);

}  // namespace game
