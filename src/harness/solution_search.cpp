#include "harness/solution_search.h"

#include <chrono>
#include <cmath>
#include <deque>
#include <set>
#include <tuple>
#include <vector>

#include "engine/core/log.h"
#include "levels/level_file.h"
#include "harness/solution_run.h"

namespace game {

namespace {

using Move = SolutionStep;

// The moves tried from a resting state: walk to each column centre of the view (on half units
// while the level stands upright or upside down, on whole units while it lies on a side, where
// the grid snap puts the character), jump in place or to either side, and tilt either way.
std::vector<Move> movesFrom(float x, int gravity, bool turns) {
  std::vector<Move> moves;
  const float offset = gravity == 0 || gravity == 2 ? 0.0f : 0.5f;
  for (int i = -8; i <= 7; ++i) {
    const float target = static_cast<float>(i) + offset;
    if (std::abs(target) > kViewHalfWidth - 0.5f) continue;
    if (std::abs(target - x) < 0.3f) continue;
    Move m;
    m.kind = SolutionStep::Kind::Walk;
    m.side = target > x ? 1 : -1;
    m.until = true;
    m.x = target;
    moves.push_back(m);
  }
  for (int side : {0, 1, -1}) {
    Move m;
    m.kind = SolutionStep::Kind::Jump;
    m.side = side;
    m.frames = side == 0 ? 0 : 30;
    moves.push_back(m);
  }
  for (int side : {1, -1}) {
    if (!turns) break;
    Move m;
    m.kind = SolutionStep::Kind::Tilt;
    m.side = side;
    moves.push_back(m);
  }
  return moves;
}

Solution withSettles(const std::vector<Move>& moves) {
  Solution s;
  s.file = "search";
  Move settle;
  settle.kind = SolutionStep::Kind::Settle;
  for (const Move& m : moves) {
    s.steps.push_back(m);
    s.steps.push_back(settle);
  }
  return s;
}

std::string solutionText(const std::vector<Move>& moves) {
  std::string text = "# Found by the solution search.\n";
  for (const Move& m : moves) text += stepText(m) + "\nsettle\n";
  return text + "wait 30\n";
}

}  // namespace

SearchResult searchSolution(const std::filesystem::path& level, const SearchOptions& options,
                            const std::filesystem::path& scratchDir) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  SearchResult result;
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

  // Resting states already reached: where the character stands, the gravity, the stars taken
  // and the state of the level's boxes, boss, switches, wind and sand.
  std::set<std::tuple<int, int, int, int, std::string>> seen;
  std::deque<std::vector<Move>> queue;
  queue.push_back({});
  float startX = 0;
  bool first = true;
  bool unloadable = false;
  // The runs log what goes wrong in them (deaths, stuck steps); only the outcome matters here.
  engine::Log::Sink quiet = engine::Log::setSink([](engine::Log::Level, std::string_view) {});
  while (!queue.empty() && elapsed() < options.budgetSeconds &&
         (options.maxRuns <= 0 || result.runs < options.maxRuns)) {
    std::vector<Move> prefix = std::move(queue.front());
    queue.pop_front();
    float x = startX;
    int gravity = 3;
    if (!first) {
      const LevelRunReport r = runSolutionSteps(level, withSettles(prefix), scratchDir);
      ++result.runs;
      if (!r.loaded) {
        unloadable = true;
        break;
      }
      // The portal reached alive is an exit, whatever the stars: a run that reaches it short
      // of stars has that for its problem, so the problem is not asked here.
      const bool exit = r.reachedPortal && r.deaths == 0;
      if (exit && !result.exitFound) {
        result.exitFound = true;
        result.exitText = solutionText(prefix);
      }
      const bool done = options.allStars ? r.passed() : exit;
      if (done) {
        result.found = true;
        result.text = solutionText(prefix);
        break;
      }
      // A death, a stuck step or a portal reached without every star ends this line.
      if (r.reachedPortal || r.deaths > 0 || r.problem.find("search:") == 0) continue;
      const auto key = std::make_tuple(static_cast<int>(std::lround(r.endX * 4)), static_cast<int>(std::lround(r.endY * 4)),
                                       r.endGravity, r.starMask, r.elementState);
      if (!seen.insert(key).second) continue;
      x = r.endScreenX;
      gravity = r.endGravity;
    } else {
      const LevelRunReport r = runSolutionSteps(level, withSettles({}), scratchDir);
      if (!r.loaded) {
        unloadable = true;
        break;
      }
      startX = x = r.endScreenX;
      first = false;
      seen.insert(std::make_tuple(static_cast<int>(std::lround(r.endX * 4)), static_cast<int>(std::lround(r.endY * 4)),
                                  r.endGravity, r.starMask, r.elementState));
    }
    if (static_cast<int>(prefix.size()) >= options.maxMoves) continue;
    for (const Move& m : movesFrom(x, gravity, options.turns)) {
      std::vector<Move> next = prefix;
      next.push_back(m);
      queue.push_back(std::move(next));
    }
  }
  engine::Log::setSink(quiet);
  if (!result.found && !unloadable) {
    // Breadth first: every line shorter than the first one still waiting has been played.
    result.exhausted = queue.empty();
    result.leastMoves = queue.empty() ? options.maxMoves + 1 : static_cast<int>(queue.front().size());
  }
  result.states = static_cast<int>(seen.size());
  result.seconds = elapsed();
  return result;
}

}  // namespace game
