#include "harness/solution_search.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/content/resources.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "levels/level_file.h"

namespace game {

namespace {

using Move = SolutionStep;

// The moves tried from a resting state: walk to each column centre of the view (on half units
// while the level stands upright or upside down, on whole units while it lies on a side, where
// the grid snap puts the character), jump in place or to either side, and tilt either way; where
// something moves on its own (a running lift), also stand still for a while, so that the next
// move meets its platforms at another height.
constexpr int kWaitFrames = 20;

std::vector<Move> movesFrom(float x, int gravity, bool turns, bool waits) {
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
  if (waits) {
    Move m;
    m.kind = SolutionStep::Kind::Wait;
    m.frames = kWaitFrames;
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

SolutionSearch::SolutionSearch(std::filesystem::path level, SearchOptions options, std::filesystem::path scratchDir)
    : level_(std::move(level)),
      scratch_(std::move(scratchDir)),
      options_(options),
      start_(std::chrono::steady_clock::now()),
      content_(engine::Resources::contentRoot()),
      caches_(static_cast<size_t>(std::max(1, options_.threads))) {
  queue_.push_back({});
}

double SolutionSearch::elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double SolutionSearch::progress() const {
  if (finished_) return 1.0;
  const double p = options_.maxRuns > 0 ? static_cast<double>(result_.runs) / options_.maxRuns
                                        : elapsed() / std::max(options_.budgetSeconds, 1e-9);
  return std::clamp(p, 0.0, 1.0);
}

void SolutionSearch::finish() {
  finished_ = true;
  if (!result_.found && result_.loaded) {
    // Breadth first: every line shorter than the first one still waiting has been played.
    result_.exhausted = queue_.empty();
    result_.leastMoves = queue_.empty() ? options_.maxMoves + 1 : static_cast<int>(queue_.front().size());
  }
  result_.states = static_cast<int>(seen_.size());
  result_.seconds = elapsed();
}

int searchThreads() {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // The cores this process may run on (taskset, a container's share), not all the machine's.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
#endif
  return std::max(1, cores - 1);
}

LevelRunReport SolutionSearch::play(const std::vector<Move>& moves, int slot) {
  // The runs log what goes wrong in them (deaths, stuck steps); only the outcome matters here.
  engine::Log::Quiet quiet;
  return runSolutionSteps(level_, withSettles(moves), slot == 0 ? scratch_ : scratch_ / ("run-" + std::to_string(slot)),
                          &caches_[static_cast<size_t>(slot)]);
}

bool SolutionSearch::step() {
  if (finished_) return false;
  const bool bounded = options_.maxRuns > 0;
  if (queue_.empty() || elapsed() >= options_.budgetSeconds || (bounded && result_.runs >= options_.maxRuns)) {
    finish();
    return false;
  }
  // The first run (the level's start) alone; then the lines at the front of the queue, as many
  // as there are threads and runs left. Lines they queue go behind them (breadth first), so
  // taking their outcomes in order gives what playing them one by one gives.
  int batch = first_ ? 1 : std::min<int>(std::max(1, options_.threads), static_cast<int>(queue_.size()));
  if (bounded && !first_) batch = std::min(batch, options_.maxRuns - result_.runs);
  std::vector<std::vector<Move>> lines;
  for (int i = 0; i < batch; ++i) {
    lines.push_back(std::move(queue_.front()));
    queue_.pop_front();
  }
  std::vector<LevelRunReport> reports(lines.size());
  if (lines.size() == 1) {
    reports[0] = play(lines[0], 0);
  } else {
    // Each thread plays in an engine context of its own; the game's class-level fields are
    // one set per thread.
    std::vector<std::thread> workers;
    for (size_t i = 1; i < lines.size(); ++i)
      workers.emplace_back([this, &lines, &reports, i] {
        engine::ScopedContext own;
        engine::Resources::setContentRoot(content_);
        reports[i] = play(lines[i], static_cast<int>(i));
      });
    reports[0] = play(lines[0], 0);
    for (std::thread& t : workers) t.join();
  }
  for (size_t i = 0; i < lines.size(); ++i)
    if (!take(std::move(lines[i]), reports[i])) return false;
  return true;
}

bool SolutionSearch::take(std::vector<Move> prefix, const LevelRunReport& r) {
  float x = startX_;
  int gravity = 3;
  bool waits = startWaits_;
  auto key = [&r] {
    return std::make_tuple(static_cast<int>(std::lround(r.endX * 4)), static_cast<int>(std::lround(r.endY * 4)), r.endGravity,
                           r.starMask, r.elementState);
  };
  if (!first_) ++result_.runs;
  if (!r.loaded) {
    result_.loaded = false;
    finish();
    return false;
  }
  if (first_) {
    first_ = false;
    result_.starsInLevel = r.starsInLevel;
    startX_ = x = r.endScreenX;
    startWaits_ = waits = r.movesOnItsOwn;
    seen_.insert(key());
  } else {
    // The portal reached alive is an exit, whatever the stars: a run that reaches it short
    // of stars has that for its problem, so the problem is not asked here.
    const bool exit = r.reachedPortal && r.deaths == 0;
    if (exit && !result_.exitFound) {
      result_.exitFound = true;
      result_.exitText = solutionText(prefix);
    }
    if (exit && r.stars > result_.bestExitStars) {
      result_.bestExitStars = r.stars;
      result_.bestExitText = solutionText(prefix);
    }
    const bool done = options_.allStars ? r.passed() : exit;
    if (done) {
      result_.found = true;
      result_.text = solutionText(prefix);
      result_.stars = r.stars;
      finish();
      return false;
    }
    // A death, a stuck step or a portal reached without every star ends this line.
    if (r.reachedPortal || r.deaths > 0 || r.problem.find("search:") == 0 || !seen_.insert(key()).second) return true;
    x = r.endScreenX;
    gravity = r.endGravity;
    waits = r.movesOnItsOwn;
  }
  if (static_cast<int>(prefix.size()) < options_.maxMoves)
    for (const Move& m : movesFrom(x, gravity, options_.turns, waits)) {
      std::vector<Move> next = prefix;
      next.push_back(m);
      queue_.push_back(std::move(next));
    }
  return true;
}

SearchResult searchSolution(const std::filesystem::path& level, const SearchOptions& options,
                            const std::filesystem::path& scratchDir) {
  SolutionSearch search(level, options, scratchDir);
  while (search.step()) {
  }
  return search.result();
}

}  // namespace game
