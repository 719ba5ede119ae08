#pragma once

namespace game {

/// Registers the level file format (".lvl") with the scene loader and the levels' component
/// types. Call once at program start, with the other registrations.
void registerLevelsTypes();

}  // namespace game
