/*
 * Keeps the starter and the watcher together in one part of the current engine context, so
 * installers and getters share them only when they run under the same context.
 */
#include "editor/proof_service.h"

#include "engine/core/context.h"

namespace game {
namespace {
struct ProofServicePart {
  ProofStarter starter;
  SolutionWatcher watcher;
};
}  // namespace

// The reference points into the part itself, so a later install changes what it refers to.
const ProofStarter& proofStarter() { return engine::Context::current().part<ProofServicePart>().starter; }

void installProofStarter(ProofStarter starter) {
  engine::Context::current().part<ProofServicePart>().starter = std::move(starter);
}

const SolutionWatcher& solutionWatcher() { return engine::Context::current().part<ProofServicePart>().watcher; }

void installSolutionWatcher(SolutionWatcher watcher) {
  engine::Context::current().part<ProofServicePart>().watcher = std::move(watcher);
}

}  // namespace game
