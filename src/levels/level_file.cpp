/*
 * Turns level text into a `LevelFile` plus a list of problems. `parse` cuts the text into lines
 * and moves through header, grid and links in that order. Header and links lines fill the level at
 * once, while grid rows are only stored, to be read by `readGrid` after the last line. `check`
 * then compares grid and links with each other, so it must run after `readGrid` has numbered the
 * elements. Problems are collected rather than thrown, and a level is usable only when that list
 * is empty.
 */
#include "levels/level_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/content/resources.h"

namespace game {

namespace {

// The order matters: `legendEntry` reaches the tutorial step entry by its position, index 22, so
// inserting, removing or moving an entry above it means changing that index too.
const std::vector<LegendEntry> kLegend = {
    {'.', Cell::Empty, "", "empty (a space is empty too)"},
    {'#', Cell::Brick, "brick", "brick; neighbouring bricks share one collider per run"},
    {'=', Cell::Ice, "ice", "ice brick (the character slides on it)"},
    {'%', Cell::Jelly, "jelly", "jelly brick (a fall onto it never kills)"},
    {'S', Cell::Sand, "sand_brick", "sand brick (crumbles once stood on and left)"},
    {'R', Cell::Rope, "rope_brick", "rope brick (carries the character through turns)"},
    {'^', Cell::Spike, "spike", "spike, standing on the brick below it"},
    {'X', Cell::SkyWall, "sky_wall", "sky wall (kills whatever enters it)"},
    {'*', Cell::Star, "star", "star (at most three)"},
    {'O', Cell::Portal, "exit_portal", "exit portal"},
    {'@', Cell::PlayerStart, "player", "player start"},
    {'B', Cell::Box, "box", "box on a horizontal track of three cells, centred here"},
    {'W', Cell::WindBrick, "wind_brick", "wind brick (group and direction: links \"wind\")"},
    {'w', Cell::WindSwitch, "wind_switch", "wind switch (group: links \"wind\"; the group of the nearest brick otherwise A)"},
    {'L', Cell::Lift, "lift", "lift, its lower left cell; two columns wide"},
    {'|', Cell::LiftSpan, "", "lift span: the cells above a lift that it runs through"},
    {'_', Cell::LiftSwitch, "lift_switch", "lift floor switch (links \"lift\")"},
    {'T', Cell::Teleporter, "teleporter", "teleporter (destination: links \"teleporter\")"},
    {'D', Cell::Destination, "teleport_destination", "teleport destination"},
    {'F', Cell::FireflyTrigger, "firefly_trigger", "firefly trigger (releases the level's swarm)"},
    {'M', Cell::Boss, "boss", "boss"},
    {'P', Cell::BossPortal, "boss_portal", "boss portal"},
    {'1', Cell::TutorStep, "tutor_step", "tutorial step 1 to 9 (hint and star: links \"step\")"},
    {'"', Cell::Grass, "grass", "swaying grass (decoration)"},
};

// Splits on runs of white space, so no word is ever empty; a blank line gives an empty list.
// Callers that read `w[0]` rely on being handed a line that is not blank.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// Accepts a number only when it takes up the whole word: "12" gives 12, while "12x", "+3", an
// empty word and a value too large for an int all give nullopt. A minus sign is accepted, so
// callers check the range themselves.
std::optional<int> toInt(const std::string& s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Matches the exact lower-case words only; "Yes" or "1" gives nullopt, which callers report as a
// problem.
std::optional<bool> toBool(const std::string& s) {
  if (s == "yes" || s == "true" || s == "on") return true;
  if (s == "no" || s == "false" || s == "off") return false;
  return std::nullopt;
}

// Strips a comment ("#" to the end of the line) from a header or links line.
std::string uncomment(std::string_view line) {
  const size_t hash = line.find('#');
  return trimmed(hash == std::string_view::npos ? line : line.substr(0, hash));
}

// Holds the state of one parse. It writes through references into the caller's `LevelParse`, which
// must outlive it, and is meant for a single call of `parse`, since `sawGrid_` and the collected
// sections are not reset.
class Parser {
public:
  explicit Parser(LevelParse& out) : out_(out), lv_(out.level) {}

  // Runs in three stages: split into lines, sort the lines into parts, then read and check the
  // grid. Bad header or links entries do not stop it, so one run can list many problems; a missing
  // or empty grid does, because the later stages need rows to work on.
  void parse(std::string_view text) {
    std::vector<std::string> lines;
    // The `<=` lets the text after a final newline count as a line of its own, and empty text as
    // one empty line. When no newline is left, `end` becomes the text's size and `start` passes
    // it, which ends the loop.
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      lines.emplace_back(text.substr(start, end - start));
      start = end + 1;
    }
    // The part only moves forward: "grid" leaves the header, "links" leaves the grid, and nothing
    // leads back.
    enum { Header, Grid, Links } part = Header;
    std::vector<std::vector<int>> gridLines;  // per section: the file line of each row
    for (size_t i = 0; i < lines.size(); ++i) {
      const int n = static_cast<int>(i) + 1;
      std::string line = lines[i];
      // Files with CRLF line ends would otherwise carry a carriage return into each grid row,
      // where it would count as a cell and be reported as an unknown character.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (part == Grid) {
        // Only the keyword test uses the trimmed text. The row itself is stored untrimmed, since
        // leading blanks are empty cells that set the column of what follows, and without
        // `uncomment`, since '#' is a brick here.
        const std::string word = trimmed(line);
        if (word == "links") {
          part = Links;
        } else if (word == "section") {
          // The section remembers the line of its keyword, which is where problems about the
          // section as a whole are reported. `sections` and `gridLines` grow together so that one
          // index serves both.
          lv_.sections.push_back({{}, n});
          gridLines.emplace_back();
        } else {
          lv_.sections.back().grid.push_back(line);
          gridLines.back().push_back(n);
        }
        continue;
      }
      const std::string clean = uncomment(line);
      if (clean.empty()) continue;
      if (clean == "grid") {
        // Reached from the links part only: inside the grid part, lines are taken as rows before
        // this test.
        if (sawGrid_) {
          problem(n, 1, "a second \"grid\" part; a level has one grid (start another map section with \"section\")");
          continue;
        }
        sawGrid_ = true;
        part = Grid;
        lv_.sections.push_back({{}, n});
        gridLines.emplace_back();
        continue;
      }
      if (part == Header) header(n, clean);
      else link(n, clean);
    }
    // Blank rows after the last row of a section are not part of it.
    for (size_t s = 0; s < lv_.sections.size(); ++s) {
      // Only rows of white space are dropped, not rows of '.', so dots can be used to keep empty
      // rows that shift the section's centre. The row and its line number are removed together to
      // keep the two lists in step.
      std::vector<std::string>& grid = lv_.sections[s].grid;
      while (!grid.empty() && trimmed(grid.back()).empty()) {
        grid.pop_back();
        gridLines[s].pop_back();
      }
    }
    // The `sawGrid_` test must come first: without a "grid" line there is no section and `front()`
    // would be invalid.
    if (!sawGrid_ || lv_.sections.front().grid.empty()) {
      problem(0, 0, "no grid: write a line \"grid\" followed by the rows of the level");
      return;
    }
    bool empty = false;
    // Starts at the second section, as the first was tested above. All empty sections are reported
    // before giving up.
    for (size_t s = 1; s < lv_.sections.size(); ++s)
      if (lv_.sections[s].grid.empty()) {
        problem(lv_.sections[s].line, 1, "section " + std::to_string(s + 1) + " has no rows: follow \"section\" with its grid");
        empty = true;
      }
    if (empty) return;
    if (readGrid(gridLines)) check();
  }

private:
  // Line and column count from 1; 0 means the problem has no place of its own in the file.
  void problem(int line, int column, std::string message) { out_.problems.push_back({line, column, std::move(message)}); }

  // `line` is already trimmed, stripped of its comment and not empty, so `w[0]` exists. A repeated
  // entry overwrites the earlier one.
  void header(int n, const std::string& line) {
    const auto w = words(line);
    const std::string& key = w[0];
    const std::string value = w.size() > 1 ? trimmed(std::string_view(line).substr(line.find(w[1]))) : "";
    // A value that is malformed or out of range leaves the field at its default. The column points
    // just past the key and one blank: for "world 7" that is column 7, where the 7 stands.
    auto number = [&](int lo, int hi, int& into) {
      auto v = toInt(value);
      if (!v || *v < lo || *v > hi)
        problem(n, static_cast<int>(key.size()) + 2,
                key + ": expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not \"" +
                    value + "\"");
      else into = *v;
    };
    auto flag = [&](bool& into) {
      auto v = toBool(value);
      if (!v) problem(n, static_cast<int>(key.size()) + 2, key + ": expected yes or no, not \"" + value + "\"");
      else into = *v;
    };
    if (key == "world") number(1, 6, lv_.world);
    else if (key == "level") number(1, 15, lv_.level);
    else if (key == "title") lv_.title = value;
    else if (key == "floating") flag(lv_.floating);
    else if (key == "rotation") flag(lv_.rotation);
    else if (key == "art") number(94, 98, lv_.artScene);
    else if (key == "ambience") lv_.ambience = value;
    else
      problem(n, 1, "unknown header entry \"" + key +
                        "\" (entries: world, level, title, floating, rotation, art, ambience; then \"grid\")");
  }

  // Reads "N" after a link keyword; reports and returns nullopt when it is not a number from 1.
  std::optional<int> linkNumber(int n, const std::vector<std::string>& w, size_t i, const char* what) {
    // Tests the word count first, so callers may pass an index past the end and get a "missing"
    // message instead of reading out of bounds.
    if (i >= w.size()) {
      problem(n, 1, std::string("\"") + w[0] + "\": missing " + what);
      return std::nullopt;
    }
    auto v = toInt(w[i]);
    if (!v || *v < 1) {
      problem(n, 1, std::string("\"") + w[0] + "\": " + what + " must be a number from 1, not \"" + w[i] + "\"");
      return std::nullopt;
    }
    return v;
  }

  // Only the form of a link is judged here. Whether the numbers exist in the grid is left to
  // `check`, because the elements have not been numbered while lines are still being sorted.
  void link(int n, const std::string& line) {
    const auto w = words(line);
    const std::string& key = w[0];
    if (key == "lift") {
      auto lift = linkNumber(n, w, 1, "the lift's number");
      if (!lift) return;
      if (w.size() < 3 || w[2] != "switches") {
        problem(n, 1, "\"lift\": write \"lift N switches A B ...\"");
        return;
      }
      // A bad switch number is reported and left out, while the rest of the list is still read and
      // the link kept.
      LiftLink l{*lift, {}};
      for (size_t i = 3; i < w.size(); ++i)
        if (auto s = linkNumber(n, w, i, "a switch number")) l.switches.push_back(*s);
      lv_.lifts.push_back(std::move(l));
    } else if (key == "wind") {
      auto brick = linkNumber(n, w, 1, "the wind brick's number");
      if (!brick) return;
      // Group A blowing right applies to whatever the line leaves out.
      WindLink l{*brick, 'A', 0};
      // Reads keyword and value in pairs after the brick's number. "wind 2 group B dir up" takes
      // "group B" at index 2 and "dir up" at index 4, giving group 'B' and one quarter turn. A
      // repeated keyword overwrites the earlier value.
      for (size_t i = 2; i + 1 < w.size(); i += 2) {
        if (w[i] == "group" && (w[i + 1] == "A" || w[i + 1] == "B")) l.group = w[i + 1][0];
        else if (w[i] == "dir" && w[i + 1] == "right") l.turns = 0;
        else if (w[i] == "dir" && w[i + 1] == "up") l.turns = 1;
        else if (w[i] == "dir" && w[i + 1] == "left") l.turns = 2;
        else if (w[i] == "dir" && w[i + 1] == "down") l.turns = 3;
        else problem(n, 1, "\"wind\": unknown \"" + w[i] + " " + w[i + 1] + "\" (group A|B, dir right|up|left|down)");
      }
      lv_.winds.push_back(l);
    } else if (key == "windgroup") {
      // `on` can hold a value only when there are exactly three words, so the `!on` test below
      // also guards the reading of `w[1]`.
      auto on = w.size() == 3 ? toBool(w[2]) : std::nullopt;
      if (!on || (w[1] != "A" && w[1] != "B")) problem(n, 1, "\"windgroup\": write \"windgroup A on\" or \"windgroup B off\"");
      else (w[1] == "A" ? lv_.windAOn : lv_.windBOn) = *on;
    } else if (key == "teleporter") {
      auto t = linkNumber(n, w, 1, "the teleporter's number");
      // The word count is tested before `w[2]` is read. When the teleporter's own number is bad,
      // `linkNumber` has already reported it, so the message about the form is held back.
      auto d = w.size() >= 4 && w[2] == "to" ? linkNumber(n, w, 3, "the destination's number") : std::nullopt;
      if (t && !d) problem(n, 1, "\"teleporter\": write \"teleporter N to M\" (M: the destination's number)");
      if (t && d) lv_.teleports.push_back({*t, *d});
    } else if (key == "step") {
      auto s = linkNumber(n, w, 1, "the step's number");
      if (!s) return;
      StepLink l{*s, "", 0};
      // The hint is a single word, an id rather than the text itself. A star number that fails
      // leaves `star` at 0, which means the step reveals none.
      for (size_t i = 2; i + 1 < w.size(); i += 2) {
        if (w[i] == "hint") l.hint = w[i + 1];
        else if (w[i] == "star") {
          if (auto v = linkNumber(n, w, i + 1, "the star's number")) l.star = *v;
        } else problem(n, 1, "\"step\": unknown \"" + w[i] + "\" (hint ID, star N)");
      }
      if (l.hint.empty()) problem(n, 1, "\"step\": each step needs \"hint ID\" (a localisation id)");
      // Stored even without a hint, so that `check` does not report the same step a second time as
      // having no link.
      lv_.steps.push_back(l);
    } else if (key == "section") {
      problem(n, 1, "\"section\" starts a map section inside the grid part, before \"links\"");
    } else {
      problem(n, 1, "unknown link \"" + key + "\" (links: lift, wind, windgroup, teleporter, step)");
    }
  }

  // False when a section is larger than a grid may be: the level is refused without the checks of
  // the whole level, which would report what the unread section holds as missing.
  bool readGrid(const std::vector<std::vector<int>>& gridLines) {
    bool readAll = true;
    // One counter for each kind, indexed by the enum value, so `Grass` must stay the last
    // enumerator. The counters live outside the section loop: if the first section holds two
    // stars, the first star of the second section is number 3.
    std::vector<int> counts(static_cast<size_t>(Cell::Grass) + 1, 0);
    for (size_t s = 0; s < lv_.sections.size(); ++s) {
      std::vector<std::string>& grid = lv_.sections[s].grid;
      size_t width = 0, longest = 0;
      for (size_t r = 0; r < grid.size(); ++r)
        if (grid[r].size() > width) width = grid[r].size(), longest = r;
      // Exactly 64 columns or rows still pass. When a section is both too wide and too tall, only
      // the width is reported, at its longest row and the first column past the bound; otherwise
      // the place is the first row past it.
      if (width > kMaxGridSide || grid.size() > kMaxGridSide) {
        const bool wide = width > kMaxGridSide;
        problem(gridLines[s][wide ? longest : kMaxGridSide], wide ? static_cast<int>(kMaxGridSide) + 1 : 1,
                std::string(wide ? "a grid row of " + std::to_string(width) + " cells"
                                 : "a map section of " + std::to_string(grid.size()) + " rows") +
                    "; a map section has at most " + std::to_string(kMaxGridSide) + " columns and rows");
        grid.clear();  // not filled out or read: the level is refused
        readAll = false;
        // The remaining sections are still read, so their unknown characters are listed in the
        // same run.
        continue;
      }
      for (size_t r = 0; r < grid.size(); ++r) {
        std::string& row = grid[r];
        // Gives all rows one width. `LevelSection::width` looks at the first row only, and later
        // code indexes any row by any column below that width.
        row.resize(width, '.');
        for (size_t c = 0; c < width; ++c) {
          char ch = row[c];
          // Blanks are rewritten in the stored grid as well, so later code can test for '.' alone.
          // A tab counts as one cell, whatever width an editor shows it with.
          if (ch == ' ' || ch == '\t') ch = row[c] = '.';
          const LegendEntry* e = legendEntry(ch);
          if (!e) {
            problem(gridLines[s][r], static_cast<int>(c) + 1,
                    std::string("unknown grid character '") + ch + "' (see the legend in docs/levels.md)");
            // Turned into air so that the bad cell does not also count toward the play area in
            // `checkScreen`.
            row[c] = '.';
            continue;
          }
          // Solid bricks are found through the grid itself and get no number, so they stay out of
          // `placed`.
          if (e->cell == Cell::Empty || e->cell == Cell::Brick || e->cell == Cell::Ice || e->cell == Cell::Jelly) continue;
          Placed p{e->cell, static_cast<int>(c), static_cast<int>(r), 0, gridLines[s][r], static_cast<int>(s)};
          // A tutorial step is numbered by its digit, not by reading order: '3' is step 3 even
          // when no other step comes before it. Other kinds count up from 1.
          p.number = e->cell == Cell::TutorStep ? ch - '0' : ++counts[static_cast<size_t>(e->cell)];
          lv_.placed.push_back(p);
        }
      }
    }
    return readAll;
  }

  // Needs padded grids and numbered elements from `readGrid`. The pointers it takes from `all` and
  // `find` point into `placed`, which must not change while it runs.
  void check() {
    const auto starts = lv_.all(Cell::PlayerStart);
    if (starts.empty()) problem(0, 0, "no player start: put '@' where the character begins");
    for (size_t i = 1; i < starts.size(); ++i)
      problem(starts[i]->line, starts[i]->column + 1, "a second player start; a level has one '@'");
    if (!starts.empty() && starts.front()->section > 0)
      problem(starts.front()->line, starts.front()->column + 1,
              "the player start must lie in the first map section (the level root, above any \"section\" line)");
    // The first section is left out because the player starts there; any later one can be entered
    // only by teleport.
    for (size_t s = 1; s < lv_.sections.size(); ++s) {
      const auto arrivals = lv_.all(Cell::Destination);
      if (std::none_of(arrivals.begin(), arrivals.end(), [&](const Placed* d) { return d->section == static_cast<int>(s); }))
        problem(lv_.sections[s].line, 1,
                "section " + std::to_string(s + 1) +
                    " has no teleport destination ('D'): nothing can bring the character there");
    }
    // Either half makes this a boss level, which needs both halves and is then excused from having
    // an exit portal.
    const bool boss = !lv_.all(Cell::Boss).empty() || !lv_.all(Cell::BossPortal).empty();
    if (boss) {
      if (lv_.all(Cell::Boss).empty()) problem(0, 0, "a boss portal ('P') but no boss: put 'M' where the boss begins");
      if (lv_.all(Cell::BossPortal).empty()) problem(0, 0, "a boss ('M') but no boss portal: put 'P' where it is to go");
    } else if (lv_.all(Cell::Portal).empty()) {
      problem(0, 0, "no exit portal: put 'O' where the level ends (or a boss 'M' and a boss portal 'P')");
    }
    const auto stars = lv_.all(Cell::Star);
    for (size_t i = 3; i < stars.size(); ++i)
      problem(stars[i]->line, stars[i]->column + 1, "a fourth star; a level holds at most three");
    for (const Placed* t : lv_.all(Cell::Teleporter)) {
      // The first link for a teleporter is the one checked. Destination numbers run through all
      // sections, so a link may lead from one section into another.
      auto link = std::find_if(lv_.teleports.begin(), lv_.teleports.end(),
                               [&](const TeleportLink& l) { return l.teleporter == t->number; });
      if (link == lv_.teleports.end())
        problem(t->line, t->column + 1,
                "teleporter " + std::to_string(t->number) + " has no destination: add \"teleporter " +
                    std::to_string(t->number) + " to M\" under links");
      else if (!lv_.find(Cell::Destination, link->destination))
        problem(t->line, t->column + 1,
                "teleporter " + std::to_string(t->number) + " goes to destination " +
                    std::to_string(link->destination) + ", which the grid has not ('D')");
    }
    for (const Placed* l : lv_.all(Cell::Lift)) {
      const std::vector<std::string>& grid = lv_.sections[static_cast<size_t>(l->section)].grid;
      // The test for row 0 comes first because no row lies above it. Only the cell directly above
      // the 'L', in the lift's left column, is looked at.
      const bool span = l->row > 0 && grid[static_cast<size_t>(l->row - 1)][static_cast<size_t>(l->column)] == '|';
      if (!span)
        problem(l->line, l->column + 1,
                "lift " + std::to_string(l->number) + " has no span: put '|' in the cells above 'L' that it runs through");
    }
    // Links do not store their file line, so problems found from the link side carry no position.
    for (const LiftLink& l : lv_.lifts) {
      if (!lv_.find(Cell::Lift, l.lift)) problem(0, 0, "links: there is no lift " + std::to_string(l.lift));
      for (int s : l.switches)
        if (!lv_.find(Cell::LiftSwitch, s)) problem(0, 0, "links: lift " + std::to_string(l.lift) + " waits for switch " +
                                                          std::to_string(s) + ", which the grid has not ('_')");
    }
    for (const WindLink& w : lv_.winds)
      if (!lv_.find(Cell::WindBrick, w.brick)) problem(0, 0, "links: there is no wind brick " + std::to_string(w.brick));
    for (const StepLink& s : lv_.steps) {
      if (!lv_.find(Cell::TutorStep, s.step))
        problem(0, 0, "links: step " + std::to_string(s.step) + " has no cell in the grid (its digit)");
      // Tested against the lowest linked step, not against step 1: with links for steps 2 and 5, a
      // star on step 2 is refused.
      if (s.star && s.step == firstStep())
        problem(0, 0, "links: step " + std::to_string(s.step) +
                          " is the first step, whose star is never revealed; reveal it with a later step or place it free");
      if (s.star && !lv_.find(Cell::Star, s.star))
        problem(0, 0, "links: step " + std::to_string(s.step) + " reveals star " + std::to_string(s.star) + ", which the grid has not");
    }
    // The reverse of the loop above: that one finds links without a cell, this one cells without a
    // link.
    for (const Placed* s : lv_.all(Cell::TutorStep))
      if (std::none_of(lv_.steps.begin(), lv_.steps.end(), [&](const StepLink& l) { return l.step == s->number; }))
        problem(s->line, s->column + 1,
                "tutorial step " + std::to_string(s->number) + " has no hint: add \"step " + std::to_string(s->number) +
                    " hint ID\" under links");
    checkScreen();
  }

  // The play area (every non-empty cell) of each section must stay in the 16 x 9 view, which
  // looks at the root of the section the character is in; a level that turns shows it in all
  // four orientations, so it must fit the view's height both ways.
  void checkScreen() {
    for (size_t s = 0; s < lv_.sections.size(); ++s) {
      const LevelSection& section = lv_.sections[s];
      // The bounds start inside out, so the first cell found sets all four, and a section of
      // nothing but '.' is recognised by `lo` still being greater than `hi`.
      float lo = 1e9f, hi = -1e9f, bottom = 1e9f, top = -1e9f;
      for (int r = 0; r < section.height(); ++r)
        for (int c = 0; c < section.width(); ++c)
          if (section.grid[static_cast<size_t>(r)][static_cast<size_t>(c)] != '.') {
            // The centre is half a cell from each edge. In a grid of 16 columns, column 0 is
            // centred at -7.5 and reaches -8, just the half-width of the view.
            const engine::Vec2 p = section.cellCentre(c, r);
            lo = std::min(lo, p.x - 0.5f);
            hi = std::max(hi, p.x + 0.5f);
            bottom = std::min(bottom, p.y - 0.5f);
            top = std::max(top, p.y + 0.5f);
          }
      if (lo > hi) continue;
      // A quarter turn swaps width and height, so a turning level has 4.5 units across instead of
      // 8. Nine full columns have centres from -3.5 to 4.5 and reach 5, which is why only eight
      // fit.
      const float halfX = lv_.rotation ? kViewHalfHeight : kViewHalfWidth;
      // The larger distance on either side of the centre counts, so an area lying wholly to one
      // side is measured by its far edge: from 2 to 5 gives a reach of 5.
      const float reachX = std::max(-lo, hi), reachY = std::max(-bottom, top);
      // Keeps rounding from refusing an area that ends exactly on the view's edge.
      constexpr float kSlack = 1e-3f;
      if (reachX > halfX + kSlack || reachY > kViewHalfHeight + kSlack) {
        std::ostringstream m;
        if (lv_.sections.size() > 1) m << "section " << s + 1 << ": ";
        m << "the play area reaches " << reachX << " units across and " << reachY << " up or down from the centre; ";
        if (lv_.rotation)
          m << "a level that turns must keep within " << kViewHalfHeight << " both ways (8 columns by 9 rows) to stay on screen when turned";
        else
          m << "the view shows " << kViewHalfWidth << " across and " << kViewHalfHeight << " up and down (16 columns by 9 rows)";
        problem(s == 0 ? 0 : section.line, s == 0 ? 0 : 1, m.str());
      }
    }
  }

  // Starts at 10, above the largest digit a grid can hold, so a level without step links gets a
  // number that no step cell has.
  int firstStep() const {
    int first = 10;
    for (const StepLink& s : lv_.steps) first = std::min(first, s.step);
    return first;
  }

  LevelParse& out_;
  // The same object as `out_.level`, kept as a short name.
  LevelFile& lv_;
  bool sawGrid_ = false;
};

}  // namespace

// Strips the same white space that `words` splits on, so that a line that is not empty once
// trimmed has a first word.
std::string trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; };
  size_t a = 0, b = s.size();
  while (a < b && space(s[a])) ++a;
  while (b > a && space(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

const std::vector<LegendEntry>& legend() { return kLegend; }

const LegendEntry* legendEntry(char symbol) {
  // All nine digits share one entry, whose symbol is '1'; the caller takes the step's number from
  // the character. '0' has no entry and gives null.
  if (symbol >= '1' && symbol <= '9') return &kLegend[22];
  for (const LegendEntry& e : kLegend)
    if (e.symbol == symbol && e.cell != Cell::TutorStep) return &e;
  return nullptr;
}

engine::Vec2 LevelSection::cellCentre(int column, int row) const {
  // The integer division puts the root on a cell boundary across and on a row's centre upward. For
  // 16 columns and 9 rows, column 0 and row 0 give (-7.5, 4). With an odd number of columns the
  // grid reaches one cell further right than left.
  return {static_cast<float>(column - width() / 2) + 0.5f, static_cast<float>(height() / 2 - row)};
}

engine::Vec2 LevelFile::cellCentre(int column, int row) const {
  return sections.empty() ? engine::Vec2(0.0f) : sections.front().cellCentre(column, row);
}

std::string LevelFile::sectionName(int s) { return s == 0 ? "Map" : "Map" + std::to_string(s + 1); }

// The pointers refer to `placed` of this very object and become invalid when that list changes or
// the level is destroyed.
std::vector<const Placed*> LevelFile::all(Cell cell) const {
  std::vector<const Placed*> r;
  for (const Placed& p : placed)
    if (p.cell == cell) r.push_back(&p);
  return r;
}

// Gives the first match in reading order, or null when the grid holds no such element, which
// `check` uses as its test for existence.
const Placed* LevelFile::find(Cell cell, int number) const {
  for (const Placed& p : placed)
    if (p.cell == cell && p.number == number) return &p;
  return nullptr;
}

std::string LevelProblem::text(const std::string& file) const {
  std::string where = file;
  if (line > 0) where += ":" + std::to_string(line);
  if (column > 0) where += ":" + std::to_string(column);
  return where + ": " + message;
}

LevelParse parseLevel(std::string_view text, const std::string& file) {
  LevelParse out;
  out.level.file = file;
  Parser(out).parse(text);
  return out;
}

// Reading is bounded by `kLevelFileCap`. On failure the returned level holds defaults and no
// sections, so callers must look at `ok()` before using it.
LevelParse loadLevelFile(const std::filesystem::path& path) {
  std::string why;
  auto text = engine::Resources::readFile(path, &why, kLevelFileCap);
  if (!text) {
    LevelParse out;
    out.level.file = path.string();
    out.problems.push_back({0, 0, "cannot read the level file: " + why});
    return out;
  }
  return parseLevel(*text, path.string());
}

}  // namespace game
