#pragma once
// The level editor's model: a level as map sections of grid cells, header fields and the
// settings of its elements (wind group and direction, lift switches, teleporter destinations,
// tutorial hints), read from and written to the level format (docs/levels.md).
//
// Settings belong to cells, not to element numbers: a teleporter keeps its destination when a
// cell painted before it renumbers the teleporters, and links follow a selection that moves.
// Numbers are worked out again each time the level is written.
//
// A file opened and saved again keeps its comments, blank lines and the wording of every line
// that the edit did not change; a file saved untouched is byte-identical.
//
// Every editing command is undoable: it keeps a copy of the state it changed (a level is a few
// hundred cells, so copies are cheaper than inverse commands and cannot drift from them).
#include <compare>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/level_file.h"

namespace game {

/// A cell of the level: its map section (from 0), column and row (from 0, top left).
struct CellRef {
  int section = 0, column = 0, row = 0;
  auto operator<=>(const CellRef&) const = default;
};

/// What the links of the level file say about one element, kept on its cell.
struct ElementSettings {
  char windGroup = 'A';  // a wind brick's group, A or B
  int windTurns = 0;     // a wind brick's direction: quarter turns counter-clockwise from right
  std::optional<CellRef> destination;  // a teleporter's destination ('D')
  std::vector<CellRef> switches;       // the floor switches a lift waits for
  std::string hint;                    // a tutorial step's hint (localisation id)
  std::optional<CellRef> star;         // the star a tutorial step reveals
  bool written = false;  // the file had a link line for it: written again even when it says the default
  int sourceLine = -1;   // the line of the opened file that holds its link (-1: none)
  bool operator==(const ElementSettings&) const = default;
};

/// The header entries of a level.
struct LevelHeader {
  int world = 1, level = 1;
  std::string title;
  bool floating = false;
  bool rotation = true;  // false: a still level
  int artScene = -1;     // -1: the world's own art
  std::string ambience;
  bool operator==(const LevelHeader&) const = default;
};

/// Everything an edit can change, as one value (the undo stacks hold copies of it).
struct LevelState {
  LevelHeader header;
  std::vector<std::vector<std::string>> sections;  // per map section, its rows top to bottom, one width
  std::map<CellRef, ElementSettings> settings;     // settings of wind bricks, lifts, teleporters, steps
  bool windOn[2] = {true, false};                  // start states of wind groups A and B
  bool windWritten[2] = {false, false};            // the file had a "windgroup" line for the group
  bool operator==(const LevelState&) const;
};

/// A problem the level checker finds, with the cell (or else the map section) it concerns when
/// it concerns one.
struct ModelProblem {
  std::optional<CellRef> cell;
  int section = -1;
  std::string message;
};

class LevelModel {
public:
  /// A new level: an 8 by 9 grid with a floor, the start and the portal, ready to play.
  LevelModel();
  /// Reads level text; a level the checker refuses opens too, so that its problems can be fixed.
  static LevelModel fromText(std::string_view text);

  /// The level file's text.
  std::string text() const;
  /// The checker's problems with the level as it stands (none: the game can build it).
  std::vector<ModelProblem> problems() const;

  const LevelState& state() const { return state_; }
  const LevelHeader& header() const { return state_.header; }
  int sectionCount() const { return static_cast<int>(state_.sections.size()); }
  int width(int section) const;
  int height(int section) const;
  bool contains(CellRef c) const;
  /// The grid character of a cell ('.' outside the grid).
  char at(CellRef c) const;
  /// The settings of an element's cell (defaults when it has none).
  ElementSettings settings(CellRef c) const;
  /// Changes since the level was opened or made; every command that changed something adds one.
  int revision() const { return revision_; }

  // Editing commands: each returns false and changes nothing when it does not apply (a cell
  // outside the grid, a character outside the legend, a setting on the wrong kind of element).
  /// Puts `symbol` in a cell; painting a lift also marks the empty cells above it as its span.
  bool paint(CellRef c, char symbol);
  /// Empties a cell.
  bool erase(CellRef c) { return paint(c, '.'); }
  /// Paints every cell of the rectangle between two corners (inclusive, in either order).
  bool fillRect(CellRef a, CellRef b, char symbol);
  /// Moves the cells of a rectangle (with their settings) by `dc` columns and `dr` rows;
  /// the cells left behind become empty. Refused when a moved cell would leave the grid.
  bool moveSelection(CellRef a, CellRef b, int dc, int dr);
  bool setWind(CellRef brick, char group, int turns);
  bool setWindGroupStart(char group, bool on);
  bool setLiftSwitches(CellRef lift, std::vector<CellRef> switches);
  bool setTeleporter(CellRef teleporter, CellRef destination);
  bool setStep(CellRef step, std::string hint, std::optional<CellRef> star);
  bool setHeader(const LevelHeader& header);
  /// Adds a map section of the given size (empty cells) after the last one.
  bool addSection(int width, int height);
  /// Removes a section other than the first; elements elsewhere lose links into it.
  bool removeSection(int section);

  /// Commands between these two are one step for undo (a stroke of the brush).
  void beginGroup();
  void endGroup();

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  bool undo();
  bool redo();

private:
  // How a line of the opened file was read.
  struct SourceLine {
    enum class Kind { Other, Header, Grid, Section, Row, Links, Link } kind = Kind::Other;
    std::string raw;        // as in the file (a '\r' included)
    std::string key;        // header entry name, or link key ("lift 2", "windgroup A")
    std::string canonical;  // a link line as the model would write it
    int section = -1;       // grid rows and section lines: their section
  };
  // Where each written line came from, to place the checker's problems on cells.
  struct LineOrigin {
    int section = -1, row = -1;   // a grid row, or a section line (row -1)
    std::optional<CellRef> element;  // a link line: the element it is about
  };

  std::string write(std::vector<LineOrigin>& origins) const;
  bool apply(LevelState next);
  void prune(LevelState& s) const;

  LevelState state_;
  LevelState opened_;                     // the state as read, to tell an untouched level
  std::string openedText_;                // the text as read
  bool openedFromText_ = false;
  bool finalNewline_ = true;
  std::vector<SourceLine> source_;
  std::vector<std::vector<std::string>> sourceGrid_;  // per section, the rows as read
  std::vector<LevelState> undo_, redo_;
  int group_ = 0;           // depth of beginGroup
  bool groupSaved_ = false; // the group's undo entry has been pushed
  int revision_ = 0;
};

/// The character that a cell kind is painted with (the first of the legend for tutorial steps).
char symbolOf(Cell cell);

}  // namespace game
