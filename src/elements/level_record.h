#pragma once
// The save record of the level being played, shared by the elements that change it (the exit
// and boss portals, spikes and sky walls). A level's record index is its scene's build index
// minus 3: build indices 3 to 92 are the ninety levels.
#include <string_view>

#include "flow/save_data.h"

namespace game {

/// Build index of the first level's scene (record 0).
constexpr int kFirstLevelScene = 3;

/// The active level's record in `save`, or null when there is no save data, or (with a warning
/// naming the scene and `who`) when the active scene is not a level and so has no record.
Level* currentLevelRecord(SaveData* save, std::string_view who);
/// Rewrites the whole save file from `save` (the file write reports its own failures).
void writeSaveFile(const SaveData& save);

}  // namespace game
