// level_report: measures how the levels play as puzzles, for the level designer and for CI.
//
//   level_report measure N [SEARCH_RUNS] [RANDOM_RUNS]
//       measures level N (1 to 90) and writes one JSON object on one line to stdout: the
//       shortest exit found by the solution search with no stars and with every star (moves and
//       quarter turns), how often random play finishes it, the timing window of each step of
//       its shipped solution, and the stars one held key takes. Every random choice comes from
//       a seed made of the level number and the search is bounded by runs, not time, so the
//       figures are the same on every machine and at any job count.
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

Json searchFigures(const std::filesystem::path& level, bool allStars, int maxRuns) {
  game::SearchOptions o;
  o.allStars = allStars;
  o.maxRuns = maxRuns;
  o.budgetSeconds = 1e9;
  const game::SearchResult r = game::searchSolution(level, o, scratch());
  if (!r.found) return Json{{"found", false}, {"runs", r.runs}};
  const auto [moves, turns] = movesAndTurns(game::parseSolution(r.text, "search"));
  return Json{{"found", true}, {"moves", moves}, {"turns", turns}, {"runs", r.runs}};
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

int measure(int n, int searchRuns, int randomRuns) {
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
  row["noStars"] = searchFigures(level, false, searchRuns);
  row["allStars"] = searchFigures(level, true, searchRuns);
  row["randomTurns"] = randomFinishRate(level, n, false, randomRuns);
  row["randomPlay"] = randomFinishRate(level, n, true, randomRuns);
  row["timing"] = timingWindows(level);
  row["heldKey"] = heldKey(level);
  engine::Log::setSink(previous);
  std::filesystem::remove_all(scratch());
  std::cout << row.dump() << "\n";
  return 0;
}

// The filled inside cells of a level (inside its outer wall, every cell but the empty ones),
// first section only, as "column,row:char". Empty cells are left out: two levels are alike by
// what stands in them, not by the air they both have.
std::set<std::string> insideCells(int n) {
  std::set<std::string> cells;
  const game::LevelParse p = game::loadLevelFile(game::levelFilePath(n));
  if (p.level.sections.empty()) return cells;
  const auto& grid = p.level.sections.front().grid;
  for (size_t r = 1; r + 1 < grid.size(); ++r)
    for (size_t c = 1; c + 1 < grid[r].size(); ++c)
      if (grid[r][c] != '.' && grid[r][c] != ' ') cells.insert(std::to_string(c) + "," + std::to_string(r) + ":" + grid[r][c]);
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

std::string percent(double v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f%%", v * 100);
  return buf;
}

std::string exitCell(const Json& j) {
  if (!j.value("found", false)) return "none in " + std::to_string(j.value("runs", 0)) + " runs";
  return std::to_string(j["moves"].get<int>()) + " / " + std::to_string(j["turns"].get<int>());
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
  const auto shared = sharedCells();
  std::ostringstream md;
  md << "# Level report\n\n"
        "Written by `make level-report` (tools/level_report.cpp); the figures come from the headless\n"
        "simulation with fixed seeds and run-bounded searches, so they are the same on every machine.\n"
        "CI checks the goals on these figures (tests/levels/level_report_check) with the exceptions\n"
        "in tools/level_exceptions.txt.\n\n"
        "- **No stars / all stars**: the shortest exit the solution search finds, as moves / quarter turns.\n"
        "- **Random turns / random play**: the share of a few hundred bounded random runs that reach the\n"
        "  portal, turning only, and with random walks, jumps and turns.\n"
        "- **Window**: the fewest frames any step of the shipped solution may be moved (later, or earlier\n"
        "  where the step before it is timed) and still pass; 8 means 8 or more.\n"
        "- **Shared**: the largest share of filled inside cells equal to another level's (same cell, same\n"
        "  content), and which level.\n"
        "- **Held key**: the most stars one held key (walking, or walking and jumping at a beat) takes;\n"
        "  \"exit\" when it also finishes the level with every star.\n\n"
        "| Level | Turning | Stars | No stars | All stars | Random turns | Random play | Window | Shared | Held key |\n"
        "|---|---|---|---|---|---|---|---|---|---|\n";
  for (Json& r : all) {
    const int n = r["number"];
    r["shared"] = shared[n].first;
    r["sharedWith"] = shared[n].second == 0 ? "" : levelName(shared[n].second);
    md << "| " << r["level"].get<std::string>() << " | " << (r["rotation"].get<bool>() ? "yes" : "no") << " | "
       << r["stars"].get<int>() << " | " << exitCell(r["noStars"]) << " | " << exitCell(r["allStars"]) << " | "
       << (r["rotation"].get<bool>() ? percent(r["randomTurns"]) : "-") << " | " << percent(r["randomPlay"]) << " | "
       << r["timing"]["least"].get<int>() << " | " << percent(shared[n].first) << " "
       << r["sharedWith"].get<std::string>() << " | " << r["heldKey"]["stars"].get<int>()
       << (r["heldKey"]["allStarsAndExit"].get<bool>() ? " exit" : "") << " |\n";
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
  }
  if (n > 5 && r["randomPlay"].get<double>() > 0.20) missed.push_back("random-play");
  if (n > 5 && rotation && r["randomTurns"].get<double>() > 0.20) missed.push_back("random-turns");
  const int least = r["timing"]["least"];
  if (least >= 0 && least < 4) missed.push_back("timing");
  if (r["shared"].get<double>() > 0.60) missed.push_back("shared-cells");
  const int stars = r["stars"];
  if (stars > 0 && r["heldKey"]["stars"].get<int>() * 3 >= stars * 2 && r["heldKey"]["stars"].get<int>() >= 2)
    missed.push_back("held-key");
  if (r["heldKey"]["allStarsAndExit"].get<bool>()) missed.push_back("held-key");
  std::sort(missed.begin(), missed.end());
  missed.erase(std::unique(missed.begin(), missed.end()), missed.end());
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
  const auto shared = sharedCells();
  for (Json& r : all) {
    r["shared"] = shared[r["number"].get<int>()].first;  // recomputed: the level files may have changed
    for (const std::string& goal : missedGoals(r)) {
      auto it = exceptions.find({r["level"].get<std::string>(), goal});
      if (it == exceptions.end()) {
        std::cerr << r["level"].get<std::string>() << ": misses the goal " << goal << " and is not in " << exceptionsFile << "\n";
        ++failures;
      } else {
        it->second = true;
      }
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
    return measure(n, argc > 3 ? std::atoi(argv[3]) : 3000, argc > 4 ? std::atoi(argv[4]) : 200);
  }
  if (mode == "table" && argc >= 4) return table(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
  if (mode == "check" && argc == 4) return check(argv[2], argv[3]);
  std::cerr << "usage: level_report measure N [SEARCH_RUNS] [RANDOM_RUNS]\n"
               "       level_report table OUT.md OUT.json ROW.json...\n"
               "       level_report check DATA.json EXCEPTIONS.txt\n";
  return 2;
}
