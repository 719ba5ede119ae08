#pragma once
// Proving a level made in the editor: the solution search run on the level's text beside the
// running game, with its progress readable at any time and a cancel. On the desktop it runs on
// a thread of its own (its runs on several), each in an engine context of its own with its own
// set of the game's class-level fields; in the browser, which has no threads, it plays a few of
// its runs in each frame, between the game's steps.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/input_script.h"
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

/// The frame-exact input that plays `steps` (a found solution, `Proof::steps`) on `levelText`
/// from the level's first frame: what watching the solution feeds the level. nullopt, with
/// `problem` set, when the steps do not parse or do not finish the level.
std::optional<std::string> solutionInput(const std::string& levelText, const std::string& steps,
                                         const std::filesystem::path& scratchDir, std::string* problem = nullptr);

/// Plays `script` as the keys and the tilt of `world` from its next frame: the editor shows a
/// found solution played back on the level it has just started (its first frame is the
/// script's frame 0). The pointer and the Escape key stay the player's (to pause, which stops
/// the playback); the player's keys, fingers and tilt come back when the script ends or at
/// `stopWatching`.
void watchInput(engine::World& world, engine::InputScript script);
/// Whether `world` plays a script given to watchInput that has not ended.
bool watching(engine::World& world);
void stopWatching(engine::World& world);

/// The bounds that a proof searches within: a bound in runs, so that a level gets the same
/// verdict on every machine, and a time budget as a last stop; on the desktop its runs are
/// played on the machine's cores but one.
SearchOptions proofBounds();

class LevelProver {
public:
  enum class Pace {
    Thread,  // on a thread of its own (the desktop)
    Frames,  // a few runs at a time from `advanceAll`, which the frame loop calls (the browser)
  };
#ifdef __EMSCRIPTEN__
  static constexpr Pace kPace = Pace::Frames;
#else
  static constexpr Pace kPace = Pace::Thread;
#endif

  /// Starts proving `levelText`; the level file and the runs' saves go under `scratchDir`.
  LevelProver(std::string levelText, std::filesystem::path scratchDir, SearchOptions options = proofBounds(),
              Pace pace = kPace);
  /// Cancels the proof if it still runs (and waits for its thread).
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
  /// Waits until the proof has ended and returns its outcome (a proof of Pace::Frames is
  /// played to its end here).
  Proof wait();

  /// Plays the runs of this thread's proofs of Pace::Frames for about `seconds` in all (at
  /// least one run of one of them), the game's own state kept aside meanwhile. The frame loop
  /// calls it once a frame, outside the world's step; it does nothing while no such proof exists.
  static void advanceAll(double seconds);

private:
  // Writes the level file and makes the search (in the calling thread's context).
  void begin(const std::string& levelText, const std::filesystem::path& scratchDir, const SearchOptions& options);
  // Plays runs until the search ends, `cancel` is asked or `seconds` have passed.
  void playFor(double seconds);
  // Makes the outcome from the search's result and marks the proof done.
  void end();
  // The proofs of Pace::Frames alive on this thread, in the order they started: each is in it
  // from its start to its destruction.
  static inline thread_local std::vector<LevelProver*> framePaced_;
  std::unique_ptr<SolutionSearch> search_;
  std::filesystem::path content_;
  Pace pace_;
  std::atomic<double> progress_{0.0};
  std::atomic<int> runs_{0};
  std::atomic<bool> cancel_{false}, done_{false};
  mutable std::mutex mutex_;
  Proof result_;
  std::thread thread_;
};

}  // namespace game
