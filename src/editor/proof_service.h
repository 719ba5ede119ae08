#pragma once
// How the editor's screens reach the solution search, which lives in the harness that the game
// does not link: the program installs a starter at session start, and the screens start, watch
// and cancel proofs through it. Without one (a build or a test that installs none), Prove says
// that it cannot prove here. A found solution is watched through a second hook of the same kind:
// it turns the solution into the level's frame-exact input and plays that as the player's keys
// and tilt.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace game {

/// A proof's outcome, as the editor shows it.
struct ProofOutcome {
  enum class Verdict { AllStars, SomeStars, NotFinishable, Cancelled, NotBuilt } verdict = Verdict::NotFinishable;
  int stars = 0;      // stars of the best exit found
  std::string steps;  // the solution found ("" when none)
  int runs = 0;
};

/// One proof under way.
class ProofJob {
public:
  virtual ~ProofJob() = default;
  /// How far the search is, 0 to 1.
  virtual double progress() const = 0;
  /// Asks the search to stop; the outcome becomes Cancelled.
  virtual void cancel() = 0;
  /// Whether the proof has ended (its outcome is ready).
  virtual bool ended() const = 0;
  /// The outcome once the proof has ended (nullopt while it runs).
  virtual std::optional<ProofOutcome> outcome() = 0;
};

/// Starts proving a level's text; null when the level cannot be proved here.
using ProofStarter = std::function<std::unique_ptr<ProofJob>(const std::string& levelText)>;

/// The starter of this session (installed by the program; empty when none is).
const ProofStarter& proofStarter();
void installProofStarter(ProofStarter starter);

/// Plays a level's found solution back, as the input of the level being played.
struct SolutionWatcher {
  /// The frame-exact input that plays `solution` (a kept solution's text) on `levelText` from
  /// the level's first frame; nullopt, with `problem` set, when it does not finish the level.
  std::function<std::optional<std::string>(const std::string& levelText, const std::string& solution, std::string* problem)>
      script;
  /// Plays `script` as the keys and tilt of `world` from its next frame.
  std::function<void(engine::World& world, const std::string& script)> watch;
  /// Whether the script given to `watch` still plays.
  std::function<bool(engine::World& world)> watching;
  /// Gives the keys and the tilt back to the player.
  std::function<void(engine::World& world)> stop;

  explicit operator bool() const { return script && watch && watching && stop; }
};

/// The watcher of this session (installed by the program; empty when none is).
const SolutionWatcher& solutionWatcher();
void installSolutionWatcher(SolutionWatcher watcher);

}  // namespace game
