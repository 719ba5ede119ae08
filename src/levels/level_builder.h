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
/// The collider runs of the bricks, ice and jelly of one map section (from 0): runs across of
/// two cells or more first, then the remaining cells joined upright.
std::vector<BrickRun> brickRuns(const LevelFile& level, int section = 0);

/// Where the tutorial's hints stand on screen: anchors of a band of the 16 x 9 view (0 to 1, from
/// the bottom left) that the play area does not cover in any orientation it can take.
struct HintBand {
  engine::Vec2 min, max;
};
/// The band above the play area when it is at least this tall (view units), else the one left of it.
constexpr float kHintMinTop = 1.0f;
/// A band left of the play area narrower than this (view units) is a last resort.
constexpr float kHintMinSide = 2.0f;
/// Canvas units that a hint's text keeps clear of its band's edges, in all.
constexpr float kHintInset = 48.0f;
HintBand hintBand(const LevelFile& level);
/// How far the play area reaches from the view's centre, across and up (view units), in every
/// orientation the level can take.
engine::Vec2 playReach(const LevelFile& level);
/// The band for a play area of `reach` on a view of half-size `viewHalf` (view units): the
/// 16 x 9 view for the band a level is built with, the screen's own view while it is played.
HintBand hintBand(engine::Vec2 reach, engine::Vec2 viewHalf);
/// The half-size of the view the camera shows on a screen of `screen` pixels (view units).
engine::Vec2 viewHalfOn(engine::Vec2 screen);

/// Builds a parsed level into the world now, in the current creation scene; false (logged) when
/// the level has problems.
bool buildLevel(const LevelParse& parsed);
/// Reads, checks and builds a level file; every problem is logged as "file:line:column: what".
bool loadLevelScene(const std::filesystem::path& file);

}  // namespace game
