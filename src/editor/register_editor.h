#pragma once

namespace game {

/// Registers the level editor's component types (its screens, and the level played from it).
void registerEditorTypes();

}  // namespace game
