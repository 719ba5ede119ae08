/*
 * Puts the solution search at the service of the running game: a proof that runs beside it, the
 * input that replays a found solution, and the backend that feeds this input to a world. A
 * LevelProver writes its level file, then repeats search steps in playFor until the search ends or
 * a cancel is asked, and end publishes the outcome. Other threads follow it through atomics, and
 * once done_ is set the outcome no longer changes. Functions that play runs on the game's own
 * thread save and restore the program state around them.
 */
#include "harness/level_proof.h"

#include <chrono>
#include <system_error>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/input/input_backend.h"
#include "engine/platform/files.h"
#include "flow/program_state.h"
#include "harness/solution_run.h"

namespace game {

namespace fs = std::filesystem;

std::string Proof::text() const {
  switch (verdict) {
    case ProofVerdict::AllStars: return "finishable with all stars";
    case ProofVerdict::SomeStars: return "finishable with " + std::to_string(stars) + (stars == 1 ? " star" : " stars");
    case ProofVerdict::NotFinishable: return "not finishable within the search's bounds";
    case ProofVerdict::Cancelled: return "cancelled";
    case ProofVerdict::NotBuilt: return "the level cannot be built";
  }
  return "";
}

// Checks the steps by playing them once and returns what that run recorded. Only the first parse
// error reaches problem, and a run with a death is refused even if it reached the portal.
std::optional<std::string> solutionInput(const std::string& levelText, const std::string& steps, const fs::path& scratchDir,
                                         std::string* problem) {
  auto fail = [problem](std::string why) -> std::optional<std::string> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  const Solution solution = parseSolution(steps, "solution");
  if (!solution.ok()) return fail(solution.errors.front());
  std::error_code ec;
  fs::create_directories(scratchDir, ec);
  const fs::path level = scratchDir / "watch.lvl";
  std::string error;
  if (!engine::Files::writeAtomic(level, levelText, &error)) return fail(error);
  LevelRunReport run;
  {
    // The run resets the class-level fields (the language, the level to load) as it starts and
    // ends; it is made in the game's own thread, so the game's come back after it.
    const ProgramStateCopy game = ProgramStateCopy::take();
    engine::Log::Quiet quiet;
    run = runSolutionSteps(level, solution, scratchDir / "run");
    game.restore();
  }
  fs::remove(level, ec);
  if (!run.reachedPortal || run.deaths > 0) return fail(run.problem.empty() ? "the solution does not reach the portal" : run.problem);
  return run.recorded;
}

namespace {

// The keys and the tilt of a script over the player's pointer and Escape key; the player's own
// input whole once the script has ended.
class WatchedInput final : public engine::InputBackend {
public:
  WatchedInput(std::unique_ptr<engine::InputBackend> player, engine::InputScript script)
      : player_(std::move(player)), script_(std::move(script)) {}
  // The player's frame is filled first, so whatever the script does not replace, such as the
  // pointer, comes through. Once the script has ended, the frame is left as the player's backend
  // made it.
  void fill(engine::InputFrame& frame) override {
    if (player_) player_->fill(frame);
    if (script_.ended()) return;
    script_.fill(scripted_);
    // The player's Escape stays theirs, so that they can pause (and so stop) the playback.
    const bool escape = frame.keys.test(static_cast<size_t>(engine::Key::Escape));
    frame.keys = scripted_.keys;
    if (escape) frame.keys.set(static_cast<size_t>(engine::Key::Escape));
    frame.buttons = scripted_.buttons;
    frame.axes = scripted_.axes;
    frame.acceleration = scripted_.acceleration;
    frame.screenTurnsWithDevice = false;
    frame.fingers.clear();
  }
  bool ended() const { return script_.ended(); }
  std::unique_ptr<engine::InputBackend> takePlayer() { return std::move(player_); }

private:
  std::unique_ptr<engine::InputBackend> player_;
  engine::ScriptedInputBackend script_;
  engine::InputFrame scripted_;
};

WatchedInput* watched(engine::World& world) {
  return dynamic_cast<WatchedInput*>(world.system<engine::InputSystem>().backend());
}

}  // namespace

// When a playback is already installed, the player's backend is taken out of it instead of
// wrapping the wrapper, so a single stopWatching leads back to the player's input.
void watchInput(engine::World& world, engine::InputScript script) {
  auto& input = world.system<engine::InputSystem>();
  std::unique_ptr<engine::InputBackend> player =
      watched(world) ? static_cast<WatchedInput&>(*input.backend()).takePlayer() : input.takeBackend();
  input.setBackend(std::make_unique<WatchedInput>(std::move(player), std::move(script)));
}

bool watching(engine::World& world) {
  const WatchedInput* w = watched(world);
  return w && !w->ended();
}

void stopWatching(engine::World& world) {
  // takePlayer moves the player's backend out before setBackend replaces the wrapper that held it.
  // With no playback installed this does nothing.
  if (WatchedInput* w = watched(world)) world.system<engine::InputSystem>().setBackend(w->takePlayer());
}

SearchOptions proofBounds() {
  SearchOptions o;
  o.maxRuns = 2000;
  o.maxMoves = 24;
  o.budgetSeconds = 120;
  o.allStars = true;
  o.threads = LevelProver::kPace == LevelProver::Pace::Thread ? searchThreads() : 1;
  return o;
}

// content_ is read on the calling thread, because the proof's thread works in a context of its own
// and has to be given the root there.
LevelProver::LevelProver(std::string levelText, fs::path scratchDir, SearchOptions options, Pace pace)
    : content_(engine::Resources::contentRoot()), pace_(pace) {
  if (pace_ == Pace::Frames) {
    options.threads = 1;
    begin(levelText, scratchDir, options);
    framePaced_.push_back(this);
    return;
  }
  thread_ = std::thread([this, text = std::move(levelText), dir = std::move(scratchDir), options] {
    // The proof's engine state is its own; the game's class-level fields are one set per thread.
    engine::ScopedContext own;
    engine::Resources::setContentRoot(content_);
    begin(text, dir, options);
    playFor(1e300);
  });
}

LevelProver::~LevelProver() {
  // The cancel comes before the join, which would otherwise wait for the whole search. A proof of
  // Pace::Frames has to be destroyed on the thread that made it, since framePaced_ is a separate
  // list on each thread.
  cancel();
  if (thread_.joinable()) thread_.join();
  if (pace_ == Pace::Frames) std::erase(framePaced_, this);
}

std::optional<Proof> LevelProver::result() const {
  if (!done_.load()) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  return result_;
}

Proof LevelProver::wait() {
  if (thread_.joinable()) thread_.join();
  // After a join the proof is done and this loop is skipped. It serves Pace::Frames, where the
  // practically endless 1e300 seconds leave only the search's end or a cancel to stop playFor.
  while (!done_.load()) {
    ProgramStateCopy game = ProgramStateCopy::take();
    playFor(1e300);
    game.restore();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return result_;
}

void LevelProver::advanceAll(double seconds) {
  // Copied: a proof that ends leaves the list only when its owner destroys it.
  const std::vector<LevelProver*> proofs = framePaced_;
  std::vector<LevelProver*> running;
  for (LevelProver* p : proofs)
    if (!p->done()) running.push_back(p);
  if (running.empty()) return;
  // The runs reset the class-level fields as each starts and ends: the game's come back after.
  ProgramStateCopy game = ProgramStateCopy::take();
  // A budget of 8 ms among 4 running proofs gives 2 ms each. playFor looks at the time only after
  // a step, so the total can exceed the budget.
  const double each = seconds / static_cast<double>(running.size());
  for (LevelProver* p : running) p->playFor(each);
  game.restore();
}

void LevelProver::begin(const std::string& levelText, const fs::path& scratchDir, const SearchOptions& options) {
  std::error_code ec;
  fs::create_directories(scratchDir, ec);
  const fs::path level = scratchDir / "proof.lvl";
  std::string error;
  // Without its level file nothing is searched: the verdict says the level cannot be built.
  if (engine::Files::writeAtomic(level, levelText, &error)) search_ = std::make_unique<SolutionSearch>(level, options, scratchDir / "runs");
  if (!search_) end();
}

void LevelProver::playFor(double seconds) {
  // This also covers a begin that failed: it has already ended the proof, and search_ is still
  // null.
  if (done_.load()) return;
  const auto start = std::chrono::steady_clock::now();
  bool more = true;
  do {
    more = !cancel_.load() && search_->step();
    progress_.store(search_->progress());
    runs_.store(search_->result().runs);
  } while (more && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds);
  if (!more) end();
}

void LevelProver::end() {
  Proof proof;
  if (!search_) {
    proof.verdict = ProofVerdict::NotBuilt;
  } else {
    const SearchResult& r = search_->result();
    proof.runs = r.runs;
    proof.seconds = r.seconds;
    proof.starsInLevel = r.starsInLevel;
    // The order of the cases decides the verdict: a find counts even when a cancel came too, while
    // a cancelled search does not report a partial result. A bestExitStars of 0 is still a finish;
    // below 0 there was none, and the verdict keeps its NotFinishable default.
    if (!r.loaded) {
      proof.verdict = ProofVerdict::NotBuilt;
    } else if (r.found) {
      proof.verdict = ProofVerdict::AllStars;
      proof.stars = r.stars;
      proof.steps = r.text;
    } else if (cancel_.load()) {
      proof.verdict = ProofVerdict::Cancelled;
    } else if (r.bestExitStars >= 0) {
      proof.verdict = ProofVerdict::SomeStars;
      proof.stars = r.bestExitStars;
      proof.steps = r.bestExitText;
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    result_ = proof;
  }
  progress_.store(1.0);
  // Set last: result tests done_ before it takes the lock, so result_ must be complete by then.
  done_.store(true);
}

}  // namespace game
