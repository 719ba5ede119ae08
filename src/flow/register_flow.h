#pragma once

namespace game {

/// Registers the component types and operations of this subsystem (idempotent).
void registerFlowTypes();

}  // namespace game
