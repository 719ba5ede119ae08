#pragma once
// The save record of the level being played, shared by what changes it (the exit and boss
// portals, spikes, sky walls and the character's death). A level's record index is its scene's
// build index minus 3 (scene_layout.h).
#include <string_view>

#include "flow/save_data.h"
#include "levels/scene_layout.h"

namespace game {

/// The active level's record in `save`, or null when there is no save data, or (with a warning
/// naming the scene and `who`) when the active scene is not a level and so has no record.
Level* currentLevelRecord(SaveData* save, std::string_view who);
/// Rewrites the whole save file from `save` (the file write reports its own failures).
void writeSaveFile(const SaveData& save);

}  // namespace game
