#pragma once

namespace game {

/// Registers the component types and operations of this subsystem (idempotent).
void registerFlowTypes();
/// Registers the world and level selection (called at the end of registerFlowTypes).
void registerSelectionTypes();

}  // namespace game
