#pragma once
// A designer's helper: searches the macro steps of solutions (walk to a column, jump, tilt, each
// followed by "settle") in the real headless simulation, breadth first, and keeps the shortest
// solution that reaches the portal with every star (or with any stars, when asked).
#include <filesystem>
#include <string>

#include "harness/solution.h"

namespace game {

struct SearchOptions {
  double budgetSeconds = 60;  // wall-clock time for the whole search
  int maxMoves = 24;          // the longest solution tried, in moves
  int maxRuns = 0;            // the most simulations played (0: no limit); a bound that gives
                              // the same result on every machine, unlike the time budget
  bool allStars = true;       // false: the portal reached with any number of stars counts
  bool turns = true;          // false: only walks and jumps are tried (no tilt)
};

struct SearchResult {
  bool found = false;
  std::string text;  // the solution file's text when found
  // The first line that reached the portal with any number of stars (breadth first, so the
  // shortest such exit); with `allStars` false it is `text` itself.
  bool exitFound = false;
  std::string exitText;
  // When nothing was found: every line of fewer moves than this was played (and failed), so a
  // solution needs at least this many moves. `exhausted`: every line up to `maxMoves` was played.
  int leastMoves = 0;
  bool exhausted = false;
  int runs = 0;      // simulations played
  int states = 0;    // distinct resting states reached
  double seconds = 0;
};

/// Searches a solution for `level`; each run uses a fresh save under `scratchDir`.
SearchResult searchSolution(const std::filesystem::path& level, const SearchOptions& options,
                            const std::filesystem::path& scratchDir);

}  // namespace game
