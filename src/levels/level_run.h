#pragma once
// The program's entry points for levels: where a level's file is, which scenes a level loads, a
// level file played in place of a level of the build, and the game's class-level state set
// back as a fresh program has it.
//
// Call these after the component types are registered and the content folder is set.
#include <filesystem>

#include "engine/content/scene_file.h"
#include "levels/scene_layout.h"

namespace game {

/// The level file of level n (1 to 90) in the content folder: layout::levelFileName(n).
std::filesystem::path levelFilePath(int n);

/// Whether level n's file exists and passes every check; when not, logs why (once per level,
/// each problem as "file:line:column: what"). For the level selection, to show a level as
/// unavailable.
bool levelAvailable(int n);

/// Installs the world's scene loader for `build` (as SceneFiles::install does) with `levelFile`
/// in the place of the level that its header names; returns that level's build index, or -1
/// (logged) when the file cannot be read or is bad. Call it once the world exists.
int installLevelFile(const engine::BuildList& build, const std::filesystem::path& levelFile);
/// Starts level `buildIndex` as the game does: the level replacing everything, then the shared
/// scene and the world's art scene added, at the next frame.
void requestLevelLoad(int buildIndex);

}  // namespace game
