#pragma once

namespace app {

/// A headless run with no frame limit and nothing that ends it stops after this many frames.
constexpr long long kUnboundedFrameLimit = 60LL * 60 * 60;

/// Registers the component types of the game's subsystems (one explicit list).
void registerGameTypes();

}  // namespace app
