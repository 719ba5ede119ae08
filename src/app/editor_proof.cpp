/*
 * Connects the editor's proof service to the level prover and to solution playback, through
 * callbacks registered by installEditorProofs. A level's text becomes a job that forwards progress
 * and cancelling to its own prover and translates the finished proof into the service's result
 * type. A solution goes another way: it becomes script text first, which a later call parses and
 * hands to watchInput with a world.
 */
#include "app/editor_proof.h"

#include "editor/proof_service.h"
#include "engine/platform/data_dir.h"
#include "engine/input/input_script.h"
#include "harness/level_proof.h"

namespace app {

namespace {

class ProverJob final : public game::ProofJob {
public:
  explicit ProverJob(const std::string& levelText)
      : prover_(levelText, engine::DataDir::path() / "levels" / ".proof") {}
  double progress() const override { return prover_.progress(); }
  void cancel() override { prover_.cancel(); }
  bool ended() const override { return prover_.done(); }
  // Stays empty for as long as the prover has no result, so callers must test it before reading.
  std::optional<game::ProofOutcome> outcome() override {
    const std::optional<game::Proof> proof = prover_.result();
    if (!proof) return std::nullopt;
    game::ProofOutcome o;
    // There is no default case: a verdict added to ProofVerdict needs its own line here, or
    // o.verdict keeps its initial value.
    switch (proof->verdict) {
      case game::ProofVerdict::AllStars: o.verdict = game::ProofOutcome::Verdict::AllStars; break;
      case game::ProofVerdict::SomeStars: o.verdict = game::ProofOutcome::Verdict::SomeStars; break;
      case game::ProofVerdict::NotFinishable: o.verdict = game::ProofOutcome::Verdict::NotFinishable; break;
      case game::ProofVerdict::Cancelled: o.verdict = game::ProofOutcome::Verdict::Cancelled; break;
      case game::ProofVerdict::NotBuilt: o.verdict = game::ProofOutcome::Verdict::NotBuilt; break;
    }
    o.stars = proof->stars;
    o.steps = proof->steps;
    o.runs = proof->runs;
    return o;
  }

private:
  game::LevelProver prover_;
};

}  // namespace

void installEditorProofs() {
  game::installProofStarter([](const std::string& levelText) -> std::unique_ptr<game::ProofJob> {
    return std::make_unique<ProverJob>(levelText);
  });
  game::SolutionWatcher watcher;
  // Works in .watch, apart from the .proof folder the prover jobs use.
  watcher.script = [](const std::string& levelText, const std::string& solution, std::string* problem) {
    return game::solutionInput(levelText, solution, engine::DataDir::path() / "levels" / ".watch", problem);
  };
  watcher.watch = [](engine::World& world, const std::string& script) {
    game::watchInput(world, engine::InputScript::parse(script, "solution"));
  };
  watcher.watching = [](engine::World& world) { return game::watching(world); };
  watcher.stop = [](engine::World& world) { game::stopWatching(world); };
  // The callbacks capture nothing, so they can outlive this function.
  game::installSolutionWatcher(std::move(watcher));
}

}  // namespace app
