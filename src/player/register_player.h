#pragma once

namespace game {

/// Registers the component types and operations of this subsystem (idempotent).
void registerPlayerTypes();

}  // namespace game
