#pragma once
// The scene layout of the build list, in one place: which build index holds which scene, how a
// level's number, its save record, its world and its scene relate, which art scene goes behind
// each world and where a level's file lives in the content folder.
//
// The first scenes have fixed indices: 0 the logo, 1 the menu, 2 the intro cutscene, then the
// ninety levels (3 to 92, level record r is scene r + 3, world w holds scenes 3 + 15w to
// 17 + 15w). The scenes at the end are counted from N, the number of scenes in the build (100):
// N - 7 a spare scene that nothing loads, N - 6 to N - 2 the worlds' background art, N - 1 the
// shared scene added to every level. Those are always computed from N, so that a build with
// scenes added in the middle still finds them.
//
// Levels are numbered 1 to 90 (`level`), records 0 to 89 (`record`), worlds 0 to 5 (`world`).
#include <cstdio>
#include <string>

namespace game::layout {

constexpr int kSceneCount = 100;  // N of the shipped build
constexpr int kLogoScene = 0;
constexpr int kMenuScene = 1;
constexpr int kIntroScene = 2;

constexpr int kWorldCount = 6;
constexpr int kLevelsPerWorld = 15;
constexpr int kLevelCount = kWorldCount * kLevelsPerWorld;
constexpr int kFirstLevelScene = 3;
constexpr int kLastLevelScene = kFirstLevelScene + kLevelCount - 1;  // the final (boss) level

constexpr int kArtSceneCount = 5;

/// The spare scene that no operation loads: N - 7.
constexpr int spareScene(int sceneCount) { return sceneCount - 7; }
/// The shared scene added after every level: N - 1.
constexpr int sharedScene(int sceneCount) { return sceneCount - 1; }
/// The last level counted from the end of the build (N - 8); the same as kLastLevelScene in a
/// build of kSceneCount scenes.
constexpr int lastLevelFromEnd(int sceneCount) { return sceneCount - 8; }
/// Whether `buildIndex` is one of the art scenes (N - 6 to N - 2).
constexpr bool isArtScene(int buildIndex, int sceneCount) {
  return buildIndex >= sceneCount - 1 - kArtSceneCount && buildIndex < sceneCount - 1;
}
/// The background art scene of `world` (0 to 5): worlds 0 and 2 share N - 6; world 1 is N - 5,
/// 3 is N - 4, 4 is N - 3, 5 is N - 2. Any other world gets N - 6.
constexpr int artSceneOfWorld(int world, int sceneCount) {
  switch (world) {
    case 1: return sceneCount - 5;
    case 3: return sceneCount - 4;
    case 4: return sceneCount - 3;
    case 5: return sceneCount - 2;
    default: return sceneCount - 6;
  }
}

/// Whether `buildIndex` is one of the ninety level scenes.
constexpr bool isLevelScene(int buildIndex) { return buildIndex >= kFirstLevelScene && buildIndex <= kLastLevelScene; }
/// The save record of the level scene `buildIndex`: buildIndex - 3 (out of 0 to 89 for any
/// scene that is not a level; callers check).
constexpr int recordOfScene(int buildIndex) { return buildIndex - kFirstLevelScene; }
/// The scene of save record `record` (0 to 89).
constexpr int sceneOfRecord(int record) { return record + kFirstLevelScene; }
/// The save record of level `inWorld` (1 to 15) of `world` (0 to 5).
constexpr int recordOfLevel(int world, int inWorld) { return world * kLevelsPerWorld + inWorld - 1; }
/// The scene of level `level` (1 to 90).
constexpr int levelScene(int level) { return sceneOfRecord(level - 1); }
/// The level number (1 to 90) of a level scene, 0 for any other scene.
constexpr int levelOfScene(int buildIndex) { return isLevelScene(buildIndex) ? recordOfScene(buildIndex) + 1 : 0; }
/// The world (0 to 5) of level `level` (1 to 90), clamped to the six worlds.
constexpr int worldOfLevel(int level) {
  const int w = (level - 1) / kLevelsPerWorld;
  return w < 0 ? 0 : w >= kWorldCount ? kWorldCount - 1 : w;
}
/// The world (0 to 5) of the level scene `buildIndex`, clamped to the six worlds.
constexpr int worldOfScene(int buildIndex) { return worldOfLevel(recordOfScene(buildIndex) + 1); }
/// The position (1 to 15) of level `level` in its world.
constexpr int levelInWorld(int level) { return (level - 1) % kLevelsPerWorld + 1; }
/// The art scene added after the level scene `buildIndex`: its world's.
constexpr int artSceneOfLevelScene(int buildIndex, int sceneCount) {
  return artSceneOfWorld(worldOfScene(buildIndex), sceneCount);
}

/// The file of level `level` (1 to 90) in the content folder, "levels/<world+1>-<nn>.lvl":
/// "levels/1-01.lvl" for level 1, "levels/6-15.lvl" for level 90. `extension` replaces ".lvl"
/// (".solution" names the level's solution).
inline std::string levelFileName(int level, const char* extension = ".lvl") {
  char name[48];
  std::snprintf(name, sizeof name, "levels/%d-%02d%s", worldOfLevel(level) + 1, levelInWorld(level), extension);
  return name;
}

}  // namespace game::layout
