#include "harness/level_proof.h"

#include <system_error>

#include "engine/platform/files.h"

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
  return o;
}

LevelProver::LevelProver(std::string levelText, fs::path scratchDir, SearchOptions options)
    : thread_([this, text = std::move(levelText), dir = std::move(scratchDir), options]() mutable {
        run(std::move(text), std::move(dir), options);
      }) {}

LevelProver::~LevelProver() {
  cancel();
  if (thread_.joinable()) thread_.join();
}

std::optional<Proof> LevelProver::result() const {
  if (!done_.load()) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  return result_;
}

Proof LevelProver::wait() {
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  return result_;
}

void LevelProver::run(std::string levelText, fs::path scratchDir, SearchOptions options) {
  Proof proof;
  std::error_code ec;
  fs::create_directories(scratchDir, ec);
  const fs::path level = scratchDir / "proof.lvl";
  std::string error;
  if (!engine::Files::writeAtomic(level, levelText, &error)) {
    proof.verdict = ProofVerdict::NotBuilt;
  } else {
    SolutionSearch search(level, options, scratchDir / "runs");
    while (!cancel_.load() && search.step()) {
      progress_.store(search.progress());
      runs_.store(search.result().runs);
    }
    const SearchResult& r = search.result();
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
