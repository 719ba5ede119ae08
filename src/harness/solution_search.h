#pragma once
// A designer's helper: searches the macro steps of solutions (walk to a column, jump, tilt, and
// where a lift runs, stand still a while; each followed by "settle") in the real headless
// simulation, breadth first, and keeps the shortest
// solution that reaches the portal with every star (or with any stars, when asked).
#include <chrono>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "harness/solution.h"
#include "harness/solution_run.h"

namespace game {

struct SearchOptions {
  double budgetSeconds = 60;  // wall-clock time for the whole search
  int maxMoves = 24;          // the longest solution tried, in moves
  int maxRuns = 0;            // the most simulations played (0: no limit); a bound that gives
                              // the same result on every machine, unlike the time budget
  bool allStars = true;       // false: the portal reached with any number of stars counts
  bool turns = true;          // false: only walks and jumps are tried (no tilt)
  int threads = 1;            // runs played at once, each on a thread of its own; the result is
                              // the same for any count (the runs' outcomes are taken in order)
};

/// Runs played at once on this machine for a search beside the game: its cores but one.
int searchThreads();

struct SearchResult {
  bool found = false;
  std::string text;  // the solution file's text when found
  // The first line that reached the portal with any number of stars (breadth first, so the
  // shortest such exit); with `allStars` false it is `text` itself.
  bool exitFound = false;
  std::string exitText;
  int stars = 0;  // the stars that the found solution collects
  // When every star was asked for and no line took them all: the shortest of the lines that
  // reached the portal alive with the most stars ("" and -1 when none reached it).
  std::string bestExitText;
  int bestExitStars = -1;
  int starsInLevel = 0;
  bool loaded = true;  // false: the level could not be built, so nothing was searched
  // When nothing was found: every line of fewer moves than this was played (and failed), so a
  // solution needs at least this many moves (a wait counts as one here). `exhausted`: every line
  // up to `maxMoves` was played.
  int leastMoves = 0;
  bool exhausted = false;
  int runs = 0;      // simulations played
  int states = 0;    // distinct resting states reached
  double seconds = 0;
};

/// The search one run at a time, for a caller that shows its progress or may stop it: each
/// `step` plays one simulation (or `threads` of them at once).
class SolutionSearch {
public:
  SolutionSearch(std::filesystem::path level, SearchOptions options, std::filesystem::path scratchDir);
  /// Plays the next run (or the next `threads` runs, on threads of their own); false once the
  /// search has ended (found, every line tried, or a bound).
  bool step();
  bool finished() const { return finished_; }
  /// How far the search is towards its bound, 0 to 1: runs of `maxRuns`, else time of the budget.
  double progress() const;
  const SearchResult& result() const { return result_; }

private:
  double elapsed() const;
  void finish();
  // Plays the line `moves` from the level's start in run slot `slot` (its own scratch folder).
  LevelRunReport play(const std::vector<SolutionStep>& moves, int slot);
  // Takes the outcome of a played line, in the order the lines were queued; false once the
  // search has ended.
  bool take(std::vector<SolutionStep> prefix, const LevelRunReport& r);
  std::filesystem::path level_, scratch_;
  SearchOptions options_;
  SearchResult result_;
  // Resting states already reached: where the character stands, the gravity, the stars taken
  // and the state of the level's boxes, boss, switches, wind, sand and running lifts.
  std::set<std::tuple<int, int, int, int, std::string>> seen_;
  std::deque<std::vector<SolutionStep>> queue_;
  std::chrono::steady_clock::time_point start_;
  std::filesystem::path content_;  // the content folder of the caller, for runs on other threads
  // The content caches of each run slot, handed from run to run: the level's prefabs, clips,
  // animations and texts are parsed once a slot, not once a run.
  std::vector<engine::Context::Caches> caches_;
  float startX_ = 0;
  bool startWaits_ = false;  // the level moves on its own from the start
  bool first_ = true;
  bool finished_ = false;
};

/// Searches a solution for `level`; each run uses a fresh save under `scratchDir`.
SearchResult searchSolution(const std::filesystem::path& level, const SearchOptions& options,
                            const std::filesystem::path& scratchDir);

}  // namespace game
