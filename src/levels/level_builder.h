#pragma once
// Turns a parsed level into the level scene: the level root ("Map", with GravityCtrl, RotateCtrl
// and MapManager) holding the bricks, the elements and the character, the camera, the in-level
// screen layer and touch panels, and the tutorial when the level has steps. Solid bricks of one
// kind that touch share one collider per run, so the character glides over floors and walls.
#include <filesystem>

#include "engine/reflect/json_fields.h"
#include "levels/level_file.h"

namespace game {

/// The scene file (docs/scenes.md) that builds `level`; `level` must have parsed without problems.
engine::Json levelSceneJson(const LevelFile& level);

/// A solid run of bricks: `length` cells from (column, row), across or upright.
struct BrickRun {
  Cell cell = Cell::Brick;
  int column = 0, row = 0;
  int length = 1;
  bool upright = false;
};
/// The collider runs of the level's bricks, ice and jelly: runs across of two cells or more
/// first, then the remaining cells joined upright.
std::vector<BrickRun> brickRuns(const LevelFile& level);

/// Builds a parsed level into the world now, in the current creation scene; false (logged) when
/// the level has problems.
bool buildLevel(const LevelParse& parsed);
/// Reads, checks and builds a level file; every problem is logged as "file:line:column: what".
bool loadLevelScene(const std::filesystem::path& file);

}  // namespace game
