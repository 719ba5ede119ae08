#pragma once
// Proving a level made in the editor: the solution search run on the level's text on a thread
// of its own, with its progress readable at any time and a cancel. The search plays every run
// in a context of its own; while it runs, no other world may run in this process (the game's
// class-level fields are one set per process), which holds for the tools and tests that use it.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "harness/solution_search.h"

namespace game {

enum class ProofVerdict {
  AllStars,       // finishable with every star of the level
  SomeStars,      // finishable, with fewer stars
  NotFinishable,  // no run reached the portal within the search's bounds
  Cancelled,
  NotBuilt,  // the level has problems that keep it from being built
};

struct Proof {
  ProofVerdict verdict = ProofVerdict::NotFinishable;
  int stars = 0, starsInLevel = 0;
  std::string steps;  // the solution steps found ("" when none)
  int runs = 0;
  double seconds = 0;
  /// What the verdict says to the player: "finishable with all stars", "finishable with N stars",
  /// "not finishable within the search's bounds", "cancelled", "the level cannot be built".
  std::string text() const;
};

/// The bounds that a proof searches within: a bound in runs, so that a level gets the same
/// verdict on every machine, and a time budget as a last stop.
SearchOptions proofBounds();

class LevelProver {
public:
  /// Starts proving `levelText`; the level file and the runs' saves go under `scratchDir`.
  LevelProver(std::string levelText, std::filesystem::path scratchDir, SearchOptions options = proofBounds());
  /// Cancels the proof if it still runs and waits for its thread.
  ~LevelProver();
  LevelProver(const LevelProver&) = delete;
  LevelProver& operator=(const LevelProver&) = delete;

  /// How far the search is, 0 to 1 (updated after every run).
  double progress() const { return progress_.load(); }
  /// Runs played so far.
  int runs() const { return runs_.load(); }
  bool done() const { return done_.load(); }
  /// Asks the search to stop after the run it plays; the verdict becomes Cancelled.
  void cancel() { cancel_.store(true); }
  /// The outcome once done (nullopt before).
  std::optional<Proof> result() const;
  /// Waits until the proof has ended and returns its outcome.
  Proof wait();

private:
  void run(std::string levelText, std::filesystem::path scratchDir, SearchOptions options);
  std::atomic<double> progress_{0.0};
  std::atomic<int> runs_{0};
  std::atomic<bool> cancel_{false}, done_{false};
  mutable std::mutex mutex_;
  Proof result_;
  std::thread thread_;
};

}  // namespace game
