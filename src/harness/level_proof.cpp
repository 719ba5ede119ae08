#include "harness/level_proof.h"

#include <chrono>
#include <system_error>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/context.h"
#include "engine/platform/files.h"
#include "flow/program_state.h"

namespace game {

namespace fs = std::filesystem;

std::string Proof::text() const {
  switch (verdict) {
    case ProofVerdict::AllStars: return "finishable with all stars";
    case ProofVerdict::SomeStars: return "finishable with " + std::to_string(stars) + " stars";
    case ProofVerdict::NotFinishable: return "not finishable within the search's bounds";
    case ProofVerdict::Cancelled: return "cancelled";
    case ProofVerdict::NotBuilt: return "the level cannot be built";
  }
  return "";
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
  done_.store(true);
}

}  // namespace game
