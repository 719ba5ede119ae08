#pragma once

namespace app {

/// A headless run with no frame limit and nothing that ends it stops after this many frames.
constexpr long long kUnboundedFrameLimit = 60LL * 60 * 60;

/// Registers the component types of the game's subsystems (one explicit list).
void registerGameTypes();

/// Makes what the game keeps for the whole run (the one save data) in the current world; call it
/// once the world exists and the data folder is set, before the first scene loads.
void startGame();

}  // namespace app
