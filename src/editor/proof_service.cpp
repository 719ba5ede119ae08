#include "editor/proof_service.h"

#include "engine/core/context.h"

namespace game {
namespace {
struct ProofServicePart {
  ProofStarter starter;
};
}  // namespace

const ProofStarter& proofStarter() { return engine::Context::current().part<ProofServicePart>().starter; }

void installProofStarter(ProofStarter starter) {
  engine::Context::current().part<ProofServicePart>().starter = std::move(starter);
}

}  // namespace game
