// level_report: measures how the levels play as puzzles, for the level designer and for CI.
//
//   level_report measure N [SEARCH_RUNS] [RANDOM_RUNS] [ELEMENTS.txt]
//       measures level N (1 to 90) and writes one JSON object on one line to stdout: the
//       shortest exit found by the solution search with no stars and with every star (moves and
//       quarter turns), how often random play finishes it, the timing window of each step of
//       its shipped solution, and the stars one held key takes. Every random choice comes from
//       a seed made of the level number and the search is bounded by runs, not time, so the
//       figures are the same on every machine and at any job count.
//   level_report play LEVEL.lvl SOLUTION
//       plays a solution on a level file and prints where the character stood after each step.
//   level_report exits LEVEL.lvl [SEARCH_RUNS]
//       searches a level file being edited: prints the shortest exit with any stars, with every
//       star, and (where the level turns) with no turn, each with its route.
//   level_report centre LEVEL.lvl SOLUTION
//       prints the solution with each timed step moved to the middle of its window.
//   level_report table OUT.md OUT.json ROW.json...
//       joins measured rows, adds the cells each level shares with every other level, and
//       writes the Markdown table and the data file the CI check reads.
//   level_report check DATA.json EXCEPTIONS.txt
//       checks the goals on the committed data (and the shared cells, recomputed from the level
//       files, which is cheap); a level that misses a goal must be listed in EXCEPTIONS.txt with
//       its reason. Exits 1 when a goal is missed without an exception, or an exception is stale.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/runner.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "harness/solution_run.h"
#include "harness/solution_search.h"
#include "levels/level_file.h"
#include "levels/level_run.h"
#include "levels/scene_layout.h"

namespace {

using game::Solution;
using game::SolutionStep;
using Kind = SolutionStep::Kind;
using Json = nlohmann::json;

std::filesystem::path scratch() {
  return std::filesystem::temp_directory_path() / ("qt-level-report-" + std::to_string(::getpid()));
}

std::string levelName(int n) {
  const int world = (n - 1) / 15 + 1, level = (n - 1) % 15 + 1;
  return std::to_string(world) + (level < 10 ? "-0" : "-") + std::to_string(level);
}

SolutionStep step(Kind kind, int side = 0, int frames = 0) {
  SolutionStep s;
  s.kind = kind;
  s.side = side;
  s.frames = frames;
  return s;
}

// Moves and quarter turns of a solution: every step but the waits and settles.
std::pair<int, int> movesAndTurns(const Solution& s) {
  int moves = 0, turns = 0;
  for (const SolutionStep& st : s.steps) {
    if (st.kind == Kind::Settle || st.kind == Kind::Wait) continue;
    ++moves;
    if (st.kind == Kind::Tilt) ++turns;
  }
  return {moves, turns};
}

Json exitFigures(bool found, const std::string& text, const game::SearchResult& r) {
  if (found) {
    const Solution s = game::parseSolution(text, "search");
    const auto [moves, turns] = movesAndTurns(s);
    // The route itself, for the designer looking for the way the level was cut short.
    std::string route;
    for (const SolutionStep& st : s.steps)
      if (st.kind != Kind::Settle && st.kind != Kind::Wait) route += (route.empty() ? "" : "; ") + game::stepText(st);
    return Json{{"found", true}, {"moves", moves}, {"turns", turns}, {"runs", r.runs}, {"route", route}};
  }
  return Json{{"found", false}, {"runs", r.runs}, {"leastMoves", r.leastMoves}, {"exhausted", r.exhausted}};
}

game::SearchResult search(const std::filesystem::path& level, bool allStars, bool turns, int maxRuns) {
  game::SearchOptions o;
  o.allStars = allStars;
  o.turns = turns;
  o.maxRuns = maxRuns;
  o.budgetSeconds = 1e9;
  return game::searchSolution(level, o, scratch());
}

// The level's named element (tools/level_elements.txt): which grid characters it is made of,
// what stands there when it is taken away, and which link lines go with it.
struct Element {
  std::string name;
  std::string cells;  // the grid characters of the element
  char replacement;   // '#' a plain brick, '.' nothing
  std::string links;  // the link word whose lines name it ("" none)
};

const std::map<std::string, Element>& elements() {
  static const std::map<std::string, Element> kinds = {
      {"jelly", {"jelly", "%", '#', ""}},       {"ice", {"ice", "=", '#', ""}},
      {"sand", {"sand", "S", '#', ""}},         {"rope", {"rope", "R", '#', ""}},
      {"box", {"box", "B", '.', ""}},           {"wind", {"wind", "W", '#', "wind"}},
      {"windswitch", {"windswitch", "w", '.', ""}}, {"lift", {"lift", "L|_", '.', "lift"}},
      {"teleporter", {"teleporter", "TD", '.', "teleporter"}},
  };
  return kinds;
}

// The level's file text with its named element taken away.
std::string withoutElement(const std::string& text, const Element& e) {
  std::istringstream in(text);
  std::string out, line;
  enum { Header, Grid, Links } part = Header;
  while (std::getline(in, line)) {
    if (line == "grid") part = Grid;
    else if (line == "links") part = Links;
    else if (part == Grid) {
      for (char& c : line)
        if (e.cells.find(c) != std::string::npos) c = e.replacement;
    } else if (part == Links && !e.links.empty() && line.rfind(e.links + " ", 0) == 0) {
      continue;
    }
    out += line + "\n";
  }
  return out;
}

// Whether the level can still be finished with every star once its named element is taken
// away: "needed" when the search finds no way (or the level no longer builds: a teleporter's
// section is then out of reach), "not needed" when it finds one.
Json elementNeeded(const std::filesystem::path& level, const std::string& kind, bool turns, int maxRuns) {
  const auto it = elements().find(kind);
  if (it == elements().end()) return Json{{"element", kind}, {"measured", false}};
  std::ifstream in(level);
  std::stringstream text;
  text << in.rdbuf();
  const std::filesystem::path edited = scratch().string() + "-" + level.filename().string();
  std::ofstream(edited) << withoutElement(text.str(), it->second);
  Json j{{"element", kind}, {"measured", true}};
  if (!game::loadLevelFile(edited).ok()) {
    j["needed"] = true;
    j["builds"] = false;
  } else {
    const game::SearchResult r = search(edited, true, turns, maxRuns);
    j["needed"] = !r.found;
    j["builds"] = true;
    j["search"] = exitFigures(r.found, r.text, r);
  }
  std::filesystem::remove(edited);
  return j;
}

// The named element of each level, from tools/level_elements.txt ("LEVEL KIND", "-" for a level
// whose idea is no element that can be taken away: turning alone, an obstacle, the boss).
std::map<std::string, std::string> elementTable(const std::filesystem::path& file) {
  std::map<std::string, std::string> table;
  std::ifstream in(file);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string level, kind;
    words >> level >> kind;
    if (kind != "-" && elements().count(kind) == 0)
      std::cerr << file.string() << ":" << lineNo << ": unknown element \"" << kind << "\"\n";
    else
      table[level] = kind;
  }
  return table;
}

// Random play, bounded to a number of steps: with `keys` false only quarter turns at random
// moments; with `keys` true also walks and jumps of random length to either side.
double randomFinishRate(const std::filesystem::path& level, int n, bool keys, int runs) {
  std::mt19937 rng(static_cast<unsigned>(n * 7919 + (keys ? 1 : 0)));
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int finished = 0;
  for (int i = 0; i < runs; ++i) {
    Solution s;
    s.file = "random";
    for (int k = 0; k < 16; ++k) {
      const int side = pick(0, 1) ? 1 : -1;
      switch (keys ? pick(0, 3) : 0) {
        case 0:
          s.steps.push_back(step(Kind::Wait, 0, pick(5, 60)));
          s.steps.push_back(step(Kind::Tilt, side));
          break;
        case 1: s.steps.push_back(step(Kind::Walk, side, pick(5, 60))); break;
        case 2: s.steps.push_back(step(Kind::Jump, pick(0, 2) == 0 ? 0 : side, pick(0, 40))); break;
        default: s.steps.push_back(step(Kind::Wait, 0, pick(5, 40))); break;
      }
    }
    s.steps.push_back(step(Kind::Wait, 0, 90));
    if (game::runSolutionSteps(level, s, scratch()).reachedPortal) ++finished;
  }
  return runs == 0 ? 0.0 : static_cast<double>(finished) / runs;
}

// How many frames later step i may start (a wait put before it) and how many earlier (the
// step before it, when it lasts a fixed number of frames, made shorter) with the solution still
// passing, up to `most`. Earlier is -1 where the step starts on a condition (after a settle or
// a walk until a column), which no timing of the player's moves it.
std::pair<int, int> stepWindow(const std::filesystem::path& level, const Solution& shipped, size_t i, int most) {
  int later = 0, earlier = -1;
  for (int k = 1; k <= most; ++k) {
    Solution s = shipped;
    s.steps.insert(s.steps.begin() + static_cast<long>(i), step(Kind::Wait, 0, k));
    if (!game::runSolutionSteps(level, s, scratch()).passed()) break;
    later = k;
  }
  if (i > 0) {
    const SolutionStep& before = shipped.steps[i - 1];
    const bool timed = (before.kind == Kind::Wait || before.kind == Kind::Walk) && !before.until && before.frames > 0;
    if (timed) {
      earlier = 0;
      for (int k = 1; k <= std::min(most, before.frames); ++k) {
        Solution s = shipped;
        s.steps[i - 1].frames -= k;
        if (s.steps[i - 1].frames == 0) s.steps.erase(s.steps.begin() + static_cast<long>(i - 1));
        if (!game::runSolutionSteps(level, s, scratch()).passed()) break;
        earlier = k;
      }
    }
  }
  return {later, earlier};
}

Json timingWindows(const std::filesystem::path& level) {
  const Solution shipped = game::loadSolution(game::solutionFilePath(level));
  Json steps = Json::array();
  int least = 1 << 30;
  if (!shipped.ok()) return Json{{"steps", steps}, {"least", -1}};
  for (size_t i = 0; i < shipped.steps.size(); ++i) {
    const Kind k = shipped.steps[i].kind;
    if (k == Kind::Settle || k == Kind::Wait) continue;
    const auto [later, earlier] = stepWindow(level, shipped, i, 8);
    steps.push_back(Json{{"line", shipped.steps[i].line}, {"later", later}, {"earlier", earlier}});
    least = std::min(least, later);
    if (earlier >= 0) least = std::min(least, earlier);
  }
  return Json{{"steps", steps}, {"least", least == (1 << 30) ? -1 : least}};
}

// Moves each timed step of a solution to the middle of the frames it may start in, so that a
// player pressing a little early or late still passes: a step after a wait has that wait moved
// by half the difference between how much earlier and how much later it may come, and a step
// that starts on a condition (after a settle) gets a wait before it, in the middle of the
// longest run of waits that pass. Steps with 8 frames or more each way (or 8 later, after a settle) are left as they are,
// and each step moved is named on stderr with its window. Prints the solution: the
// leading comment lines of the file, then the steps.
int centreSteps(const std::filesystem::path& level, const std::filesystem::path& file) {
  Solution s = game::loadSolution(file);
  if (!s.ok()) {
    std::cerr << file.string() << ": cannot be read as a solution\n";
    return 1;
  }
  engine::Log::Sink previous = engine::Log::setSink([](engine::Log::Level, std::string_view) {});
  constexpr int kMost = 60;
  // Longer than a lift's cycle (2.05 units at 0.8 units a second: 154 frames), so a step timed
  // against its platforms finds the next one that comes by.
  constexpr int kCycle = 170;
  auto passesAfter = [&](size_t i, int frames) {
    Solution t = s;
    if (frames > 0) t.steps.insert(t.steps.begin() + static_cast<long>(i), step(Kind::Wait, 0, frames));
    return game::runSolutionSteps(level, t, scratch()).passed();
  };
  for (size_t i = 0; i < s.steps.size(); ++i) {
    const Kind k = s.steps[i].kind;
    if (k == Kind::Settle || k == Kind::Wait) continue;
    auto [later, earlier] = stepWindow(level, s, i, kMost);
    const bool afterWait = i > 0 && s.steps[i - 1].kind == Kind::Wait && s.steps[i - 1].frames > 0;
    // A step that starts on a condition is measured by how much later it may come only.
    if (!afterWait && later >= 8) continue;
    if (afterWait && std::min(later, earlier) >= 8) continue;
    std::cerr << "line " << s.steps[i].line << " (" << game::stepText(s.steps[i]) << "): " << (afterWait ? earlier : -1)
              << " earlier, " << later << " later";
    if (afterWait) {
      s.steps[i - 1].frames += (later - earlier) / 2;
    } else {
      // The longest run of waits before it that all pass, over a whole cycle; its middle.
      int bestFrom = 0, bestLength = later + 1, from = -1;
      for (int f = 0; f <= kCycle + 1; ++f) {
        const bool ok = f <= kCycle && passesAfter(i, f);
        if (ok && from < 0) from = f;
        if (!ok && from >= 0) {
          if (f - from > bestLength) bestFrom = from, bestLength = f - from;
          from = -1;
        }
      }
      const int wait = bestFrom + bestLength / 2;
      if (wait > 0) {
        s.steps.insert(s.steps.begin() + static_cast<long>(i), step(Kind::Wait, 0, wait));
        ++i;
      }
      std::cerr << "; waits " << wait << " (" << bestFrom << " to " << bestFrom + bestLength - 1 << " pass)";
    }
    std::cerr << "\n";
  }
  engine::Log::setSink(previous);
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line) && !line.empty() && line[0] == '#') std::cout << line << "\n";
  for (const SolutionStep& st : s.steps) std::cout << game::stepText(st) << "\n";
  const bool passes = game::runSolutionSteps(level, s, scratch()).passed();
  std::filesystem::remove_all(scratch());
  if (!passes) std::cerr << file.string() << ": the moved solution no longer passes\n";
  return passes ? 0 : 1;
}

// The most stars one held key takes: walking either way, or walking and jumping at a steady beat.
Json heldKey(const std::filesystem::path& level) {
  int best = 0;
  bool finishes = false;
  for (int side : {1, -1}) {
    for (bool jumping : {false, true}) {
      Solution s;
      s.file = "held";
      if (jumping) {
        for (int k = 0; k < 40; ++k) s.steps.push_back(step(Kind::Jump, side, 30));
      } else {
        s.steps.push_back(step(Kind::Walk, side, 1200));
      }
      const game::LevelRunReport r = game::runSolutionSteps(level, s, scratch());
      best = std::max(best, r.stars);
      finishes = finishes || (r.reachedPortal && r.stars == r.starsInLevel);
    }
  }
  return Json{{"stars", best}, {"allStarsAndExit", finishes}};
}

// Where a lift runs the search also waits, and every resting state comes in as many kinds as
// the lift has phases, so the same depth takes about three times the runs.
int searchRunsFor(const game::LevelFile& level, int runs) { return level.all(game::Cell::Lift).empty() ? runs : runs * 3; }

int measure(int n, int searchRuns, int randomRuns, const std::filesystem::path& elementFile) {
  const std::filesystem::path level = game::levelFilePath(n);
  const game::LevelParse parse = game::loadLevelFile(level);
  if (!parse.ok()) {
    std::cerr << parse.problems.front().text(level.string()) << "\n";
    return 1;
  }
  engine::Log::Sink previous = engine::Log::setSink([](engine::Log::Level, std::string_view) {});
  Json row;
  row["level"] = levelName(n);
  row["number"] = n;
  row["rotation"] = parse.level.rotation;
  row["stars"] = static_cast<int>(parse.level.all(game::Cell::Star).size());
  // One breadth-first search gives both exits: its first portal reached with any stars is the
  // shortest exit, and it goes on to the shortest with every star.
  const bool turns = parse.level.rotation;
  searchRuns = searchRunsFor(parse.level, searchRuns);
  const game::SearchResult all = search(level, true, turns, searchRuns);
  row["noStars"] = exitFigures(all.exitFound, all.exitText, all);
  row["allStars"] = exitFigures(all.found, all.text, all);
  if (turns) {
    // Walks and jumps alone: far fewer resting states, so this search often plays every line.
    const game::SearchResult still = search(level, false, false, searchRuns);
    row["noTurnExit"] = exitFigures(still.found, still.text, still);
  }
  const auto table = elementTable(elementFile);
  const auto named = table.find(levelName(n));
  row["element"] = elementNeeded(level, named == table.end() ? "-" : named->second, turns, searchRuns);
  row["randomTurns"] = randomFinishRate(level, n, false, randomRuns);
  row["randomPlay"] = randomFinishRate(level, n, true, randomRuns);
  row["timing"] = timingWindows(level);
  row["heldKey"] = heldKey(level);
  engine::Log::setSink(previous);
  std::filesystem::remove_all(scratch());
  std::cout << row.dump() << "\n";
  return 0;
}

// Every level's grids (one per map section), read once.
const std::vector<std::vector<std::vector<std::string>>>& levelGrids() {
  static const auto grids = [] {
    std::vector<std::vector<std::vector<std::string>>> all(91);
    for (int n = 1; n <= 90; ++n) {
      const game::LevelParse p = game::loadLevelFile(game::levelFilePath(n));
      for (const game::LevelSection& section : p.level.sections) all[n].push_back(section.grid);
    }
    return all;
  }();
  return grids;
}

// The filled inside cells of a level (inside its outer wall, every cell but the empty ones),
// first section only, as "column,row:char". Empty cells are left out: two levels are alike by
// what stands in them, not by the air they both have.
std::set<std::string> insideCells(int n) {
  std::set<std::string> cells;
  if (levelGrids()[n].empty()) return cells;
  const auto& grid = levelGrids()[n].front();
  for (size_t r = 1; r + 1 < grid.size(); ++r)
    for (size_t c = 1; c + 1 < grid[r].size(); ++c)
      if (!game::freeCell(grid[r][c])) cells.insert(std::to_string(c) + "," + std::to_string(r) + ":" + grid[r][c]);
  return cells;
}

// For each level, the largest share of its inside cells (same place, same content) that another
// level has, and which level that is.
std::vector<std::pair<double, int>> sharedCells() {
  std::vector<std::set<std::string>> cells(91);
  for (int n = 1; n <= 90; ++n) cells[n] = insideCells(n);
  std::vector<std::pair<double, int>> best(91, {0.0, 0});
  for (int a = 1; a <= 90; ++a)
    for (int b = 1; b <= 90; ++b) {
      if (a == b || cells[a].empty()) continue;
      size_t same = 0;
      for (const std::string& c : cells[a]) same += cells[b].count(c);
      const double share = static_cast<double>(same) / static_cast<double>(std::max(cells[a].size(), cells[b].size()));
      if (share > best[a].first) best[a] = {share, b};
    }
  return best;
}

// A room: a block of 3 rows by 6 columns, anywhere in any section, holding at least three
// cells that are not brick, air, spikes or grass, one of them more than a start, a star, a
// portal or a firefly trigger. Plain floors, walls and spike rows are alike in every level;
// such a block is a piece of design. For each level, the first other level that holds one of
// its rooms cell for cell (0: none).
std::vector<int> reusedRooms() {
  constexpr int kRows = 3, kColumns = 6;
  std::map<std::string, std::set<int>> rooms;
  for (int n = 1; n <= 90; ++n)
    for (const auto& grid : levelGrids()[n])
      for (size_t r = 0; r + kRows <= grid.size(); ++r)
        for (size_t c = 0; c + kColumns <= grid[r].size(); ++c) {
          std::string room;
          int shown = 0, element = 0;
          for (int i = 0; i < kRows; ++i) {
            const std::string row = grid[r + i].substr(c, kColumns);
            for (char ch : row) {
              if (ch == '#' || game::freeCell(ch) || ch == '^') continue;
              ++shown;
              if (std::string("@*OF").find(ch) == std::string::npos) ++element;
            }
            room += row + "|";
          }
          std::replace(room.begin(), room.end(), ' ', '.');
          if (shown >= 3 && element >= 1) rooms[room].insert(n);
        }
  std::vector<int> other(91, 0);
  for (const auto& [room, levels] : rooms) {
    if (levels.size() < 2) continue;
    for (int n : levels)
      if (other[n] == 0) other[n] = n == *levels.begin() ? *std::next(levels.begin()) : *levels.begin();
  }
  return other;
}

// Elements drawn over one another: a star on a box's track, where the box covers it. (A
// track's end post is drawn only on a free cell, so it never lies over another element.) One
// text each.
std::vector<std::string> overlaps(int n) {
  std::vector<std::string> found;
  for (const auto& grid : levelGrids()[n])
    for (size_t r = 0; r < grid.size(); ++r)
      for (size_t c = 0; c < grid[r].size(); ++c) {
        if (grid[r][c] != 'B') continue;
        for (const long col : {static_cast<long>(c) - 1, static_cast<long>(c) + 1})
          if (col >= 0 && col < static_cast<long>(grid[r].size()) && grid[r][static_cast<size_t>(col)] == '*')
            found.push_back("star on a box track at row " + std::to_string(r + 1) + " column " + std::to_string(col + 1));
      }
  return found;
}

// Moves and turns of the shipped solution.
std::pair<int, int> shippedMoves(int n) {
  const Solution s = game::loadSolution(game::solutionFilePath(game::levelFilePath(n)));
  return s.ok() ? movesAndTurns(s) : std::pair<int, int>{0, 0};
}

// Adds what is worked out from the level and solution files (cheap, so the check does it
// again on the files as they are): shared cells, reused rooms, overlaps, the shipped solution.
void addFileFigures(Json& all) {
  const auto shared = sharedCells();
  const auto rooms = reusedRooms();
  for (Json& r : all) {
    const int n = r["number"];
    r["shared"] = shared[n].first;
    r["sharedWith"] = shared[n].second == 0 ? "" : levelName(shared[n].second);
    r["roomIn"] = rooms[n] == 0 ? "" : levelName(rooms[n]);
    r["overlaps"] = overlaps(n);
    const auto [moves, turns] = shippedMoves(n);
    r["shipped"] = Json{{"moves", moves}, {"turns", turns}};
  }
}

// The shortest solution with every star: the search's when it found one, else the shipped one
// (the shortest known).
int shortestMoves(const Json& r) {
  const Json& a = r["allStars"];
  return a.value("found", false) ? a["moves"].get<int>() : r["shipped"]["moves"].get<int>();
}

std::string percent(double v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f%%", v * 100);
  return buf;
}

std::string exitCell(const Json& j) {
  if (j.value("found", false)) return std::to_string(j["moves"].get<int>()) + " / " + std::to_string(j["turns"].get<int>());
  if (j.value("exhausted", false)) return "none";
  return "&ge; " + std::to_string(j.value("leastMoves", 0)) + " moves";
}

std::string elementCell(const Json& e) {
  if (!e.value("measured", false)) return "-";
  std::string text = e["element"].get<std::string>() + ": ";
  if (e["needed"].get<bool>()) return text + "needed";
  return text + "not needed (" + exitCell(e["search"]) + ")";
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// Per world: the median shortest solution with every star and the mean random-finish rates.
struct WorldFigures {
  double medianMoves = 0, randomPlay = 0, randomTurns = 0;
};

std::vector<WorldFigures> worldFigures(const Json& all) {
  std::vector<WorldFigures> worlds(7);
  for (int w = 1; w <= 6; ++w) {
    std::vector<double> moves;
    double play = 0, turns = 0;
    int count = 0, turning = 0;
    for (const Json& r : all) {
      if ((r["number"].get<int>() - 1) / 15 + 1 != w) continue;
      moves.push_back(shortestMoves(r));
      play += r["randomPlay"].get<double>();
      ++count;
      if (r["rotation"].get<bool>()) {
        turns += r["randomTurns"].get<double>();
        ++turning;
      }
    }
    worlds[w].medianMoves = median(moves);
    worlds[w].randomPlay = count ? play / count : 0;
    worlds[w].randomTurns = turning ? turns / turning : 0;
  }
  return worlds;
}

int table(const std::string& mdOut, const std::string& jsonOut, const std::vector<std::string>& rows) {
  Json all = Json::array();
  for (const std::string& file : rows) {
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line) || line.empty()) {
      std::cerr << file << ":1: no measured row\n";
      continue;
    }
    try {
      all.push_back(Json::parse(line));
    } catch (const std::exception& e) {
      std::cerr << file << ":1: " << e.what() << "\n";
    }
  }
  std::sort(all.begin(), all.end(), [](const Json& a, const Json& b) { return a["number"] < b["number"]; });
  addFileFigures(all);
  std::ostringstream md;
  md << "# Level report\n\n"
        "Written by `make level-report` (tools/level_report.cpp); the figures come from the headless\n"
        "simulation with fixed seeds and run-bounded searches, so they are the same on every machine.\n"
        "CI checks the goals on these figures (the test LevelReportCheck) with the exceptions\n"
        "in tools/level_exceptions.txt.\n\n"
        "- **No stars / all stars**: the shortest exit the solution search finds, as moves / quarter turns;\n"
        "  \"&ge; N moves\" when its runs ran out first (every line of fewer moves failed), \"none\" when it\n"
        "  played every line. Where a lift runs the search may also stand still for 20 frames (such a\n"
        "  wait counts as a move in \"&ge; N moves\") and is given three times the runs.\n"
        "- **Shipped**: the shipped solution, moves / quarter turns.\n"
        "- **No turn**: the same search with walks and jumps only, for the portal with any stars.\n"
        "- **Element**: the level's named element (tools/level_elements.txt) taken away: whether the\n"
        "  search then still finds the portal with every star.\n"
        "- **Random turns / random play**: the share of bounded random runs that reach the portal,\n"
        "  turning only, and with random walks, jumps and turns.\n"
        "- **Window**: the fewest frames any step of the shipped solution may be moved (later, or earlier\n"
        "  where the step before it is timed) and still pass; 8 means 8 or more.\n"
        "- **Shared**: the largest share of filled inside cells equal to another level's (same cell, same\n"
        "  content), and which level; **room**: another level holding a block of 3 by 6 cells of this one.\n"
        "- **Held key**: the most stars one held key (walking, or walking and jumping at a beat) takes;\n"
        "  \"exit\" when it also finishes the level with every star.\n\n"
        "| Level | Turning | Stars | No stars | All stars | Shipped | No turn | Element | Random turns | Random play | Window | Shared | Room | Held key | Overlaps |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (Json& r : all) {
    const bool turning = r["rotation"].get<bool>();
    md << "| " << r["level"].get<std::string>() << " | " << (turning ? "yes" : "no") << " | " << r["stars"].get<int>()
       << " | " << exitCell(r["noStars"]) << " | " << exitCell(r["allStars"]) << " | " << exitCell(Json{{"found", true},
       {"moves", r["shipped"]["moves"]}, {"turns", r["shipped"]["turns"]}}) << " | "
       << (r.contains("noTurnExit") ? exitCell(r["noTurnExit"]) : "-") << " | " << elementCell(r["element"]) << " | "
       << (turning ? percent(r["randomTurns"]) : "-") << " | " << percent(r["randomPlay"]) << " | "
       << r["timing"]["least"].get<int>() << " | " << percent(r["shared"]) << " " << r["sharedWith"].get<std::string>()
       << " | " << (r["roomIn"].get<std::string>().empty() ? "-" : r["roomIn"].get<std::string>()) << " | "
       << r["heldKey"]["stars"].get<int>() << (r["heldKey"]["allStarsAndExit"].get<bool>() ? " exit" : "") << " | "
       << r["overlaps"].size() << " |\n";
  }
  md << "\n## Per world\n\n"
        "The median shortest solution with every star (the search's, else the shipped one) and the mean\n"
        "random-finish rates.\n\n"
        "| World | Median moves | Random play | Random turns |\n|---|---|---|---|\n";
  const auto worlds = worldFigures(all);
  for (int w = 1; w <= 6; ++w) {
    char line[96];
    std::snprintf(line, sizeof line, "| %d | %.1f | %s | %s |\n", w, worlds[w].medianMoves, percent(worlds[w].randomPlay).c_str(),
                  percent(worlds[w].randomTurns).c_str());
    md << line;
  }
  std::ofstream(mdOut) << md.str();
  std::ofstream(jsonOut) << all.dump(1) << "\n";
  std::cout << "wrote " << mdOut << " and " << jsonOut << " (" << all.size() << " levels)\n";
  return 0;
}

// The goals checked on one measured row; each missed goal by its name.
std::vector<std::string> missedGoals(const Json& r) {
  std::vector<std::string> missed;
  const int n = r["number"];
  const bool rotation = r["rotation"];
  const Json& none = r["noStars"];
  if (none.value("found", false)) {
    if (rotation && none["turns"].get<int>() == 0) missed.push_back("no-turn-exit");
    if (none["moves"].get<int>() < 3) missed.push_back("short-exit");
  } else if (none.value("leastMoves", 0) < 3 && !none.value("exhausted", false)) {
    missed.push_back("short-exit");  // the search did not get far enough to show it
  }
  if (rotation && r.contains("noTurnExit") && r["noTurnExit"].value("found", false)) missed.push_back("no-turn-exit");
  // The shipped solution is an exit too, and it may use moves the search does not try (timed
  // walks and jumps), so a search that found nothing does not clear it.
  if (rotation && r["shipped"]["moves"].get<int>() > 0 && r["shipped"]["turns"].get<int>() == 0) missed.push_back("no-turn-exit");
  if (r["shipped"]["moves"].get<int>() > 0 && r["shipped"]["moves"].get<int>() < 3) missed.push_back("short-exit");
  if (n > 5 && r["randomPlay"].get<double>() > 0.20) missed.push_back("random-play");
  if (n > 5 && rotation && r["randomTurns"].get<double>() > 0.20) missed.push_back("random-turns");
  const int least = r["timing"]["least"];
  if (least >= 0 && least < 4) missed.push_back("timing");
  if (r["shared"].get<double>() > 0.60) missed.push_back("shared-cells");
  if (!r["roomIn"].get<std::string>().empty()) missed.push_back("reused-room");
  if (!r["overlaps"].empty()) missed.push_back("overlap");
  if (r["element"].value("measured", false) && !r["element"]["needed"].get<bool>()) missed.push_back("element");
  const int stars = r["stars"];
  if (stars > 0 && r["heldKey"]["stars"].get<int>() * 3 >= stars * 2 && r["heldKey"]["stars"].get<int>() >= 2)
    missed.push_back("held-key");
  if (r["heldKey"]["allStarsAndExit"].get<bool>()) missed.push_back("held-key");
  std::sort(missed.begin(), missed.end());
  missed.erase(std::unique(missed.begin(), missed.end()), missed.end());
  return missed;
}

// The goals across levels, each as (who, goal): the difficulty grows over worlds 2 to 6 (the
// median shortest solution does not fall, the random-finish rate does not rise from one world
// to the next), and the boss level's shortest solution is the longest of its world and random
// play finishes it least often.
std::vector<std::pair<std::string, std::string>> missedOrderGoals(const Json& all) {
  std::vector<std::pair<std::string, std::string>> missed;
  const auto worlds = worldFigures(all);
  for (int w = 3; w <= 6; ++w) {
    const std::string who = "world-" + std::to_string(w);
    if (worlds[w].medianMoves < worlds[w - 1].medianMoves) missed.emplace_back(who, "median-moves");
    if (worlds[w].randomPlay > worlds[w - 1].randomPlay) missed.emplace_back(who, "random-rate");
  }
  const Json* boss = nullptr;
  for (const Json& r : all)
    if (r["number"] == 90) boss = &r;
  if (boss) {
    for (const Json& r : all) {
      const int n = r["number"];
      if (n < 76 || n >= 90) continue;
      if (shortestMoves(r) > shortestMoves(*boss) || r["randomPlay"].get<double>() < (*boss)["randomPlay"].get<double>()) {
        missed.emplace_back(boss->at("level").get<std::string>(), "boss-hardest");
        break;
      }
    }
  }
  return missed;
}

int check(const std::string& dataFile, const std::string& exceptionsFile) {
  std::ifstream in(dataFile);
  if (!in) {
    std::cerr << dataFile << ": cannot be read\n";
    return 1;
  }
  Json all;
  try {
    all = Json::parse(in);
  } catch (const std::exception& e) {
    std::cerr << dataFile << ": " << e.what() << "\n";
    return 1;
  }
  // Exceptions: "LEVEL GOAL reason...", one a line; "#" starts a comment.
  std::map<std::pair<std::string, std::string>, bool> exceptions;  // -> used
  std::ifstream ex(exceptionsFile);
  if (!ex) {
    std::cerr << exceptionsFile << ": cannot be read\n";
    return 1;
  }
  std::string line;
  int lineNo = 0, failures = 0;
  while (std::getline(ex, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string level, goal, reason;
    words >> level >> goal;
    std::getline(words, reason);
    if (goal.empty() || reason.find_first_not_of(' ') == std::string::npos) {
      std::cerr << exceptionsFile << ":" << lineNo << ": needs a level, a goal and a reason\n";
      ++failures;
      continue;
    }
    exceptions[{level, goal}] = false;
  }
  addFileFigures(all);  // recomputed: the level and solution files may have changed
  std::vector<std::pair<std::string, std::string>> missed;
  for (const Json& r : all)
    for (const std::string& goal : missedGoals(r)) missed.emplace_back(r["level"].get<std::string>(), goal);
  for (const auto& m : missedOrderGoals(all)) missed.push_back(m);
  for (const auto& [who, goal] : missed) {
    auto it = exceptions.find({who, goal});
    if (it == exceptions.end()) {
      std::cerr << who << ": misses the goal " << goal << " and is not in " << exceptionsFile << "\n";
      ++failures;
    } else {
      it->second = true;
    }
  }
  for (const auto& [key, used] : exceptions)
    if (!used) {
      std::cerr << exceptionsFile << ": " << key.first << " " << key.second << " now meets its goal; remove the exception\n";
      ++failures;
    }
  std::cout << all.size() << " levels checked, " << exceptions.size() << " exceptions, " << failures << " failures\n";
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  app::registerAllTypes();
  engine::Resources::setContentRoot(app::findContentDir("", argv[0]));
  if (mode == "measure" && argc >= 3) {
    const int n = std::atoi(argv[2]);
    if (n < 1 || n > 90) {
      std::cerr << "level_report: level " << argv[2] << " is not 1 to 90\n";
      return 2;
    }
    const std::filesystem::path elementFile = argc > 5 ? argv[5] : "tools/level_elements.txt";
    return measure(n, argc > 3 ? std::atoi(argv[3]) : 3000, argc > 4 ? std::atoi(argv[4]) : 200, elementFile);
  }
  if (mode == "play" && argc == 4) {
    // A designer's look at one run: where the character stood after each step of a solution.
    const game::LevelRunReport r = game::runSolution(argv[2], argv[3], scratch());
    std::filesystem::remove_all(scratch());
    std::cout << r.trail << (r.passed() ? "passed" : "failed: " + r.problem) << ", portal " << (r.reachedPortal ? "yes" : "no")
              << ", stars " << r.stars << "/" << r.starsInLevel << ", deaths " << r.deaths << ", frames " << r.frames << "\n";
    return r.passed() ? 0 : 1;
  }
  if (mode == "centre" && argc == 4) return centreSteps(argv[2], argv[3]);
  if (mode == "exits" && (argc == 3 || argc == 4)) {
    // A designer's look at a level being changed: the ways out the search finds.
    const game::LevelParse parse = game::loadLevelFile(argv[2]);
    if (!parse.ok()) {
      std::cerr << parse.problems.front().text(argv[2]) << "\n";
      return 1;
    }
    engine::Log::Sink previous = engine::Log::setSink([](engine::Log::Level, std::string_view) {});
    const int runs = searchRunsFor(parse.level, argc == 4 ? std::atoi(argv[3]) : 600);
    const game::SearchResult all = search(argv[2], true, parse.level.rotation, runs);
    Json out{{"noStars", exitFigures(all.exitFound, all.exitText, all)}, {"allStars", exitFigures(all.found, all.text, all)}};
    if (parse.level.rotation) {
      const game::SearchResult still = search(argv[2], false, false, runs);
      out["noTurnExit"] = exitFigures(still.found, still.text, still);
    }
    engine::Log::setSink(previous);
    std::filesystem::remove_all(scratch());
    std::cout << out.dump(1) << "\n";
    return 0;
  }
  if (mode == "table" && argc >= 4) return table(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
  if (mode == "check" && argc == 4) return check(argv[2], argv[3]);
  std::cerr << "usage: level_report measure N [SEARCH_RUNS] [RANDOM_RUNS] [ELEMENTS.txt]\n"
               "       level_report play LEVEL.lvl SOLUTION\n"
               "       level_report exits LEVEL.lvl [SEARCH_RUNS]\n"
               "       level_report centre LEVEL.lvl SOLUTION\n"
               "       level_report table OUT.md OUT.json ROW.json...\n"
               "       level_report check DATA.json EXCEPTIONS.txt\n";
  return 2;
}
