// The scene layout: level numbers, records, worlds, build indices and file names agree at the
// edges of the worlds and of the level range.
#include <gtest/gtest.h>

#include <string>

#include "levels/scene_layout.h"

namespace {

using namespace game::layout;

TEST(SceneLayoutTest, LevelsMapToScenesWorldsAndFiles) {
  struct Case {
    int level, scene, world;
    const char* file;
  };
  const Case cases[] = {{1, 3, 0, "levels/1-01.lvl"},   {15, 17, 0, "levels/1-15.lvl"}, {16, 18, 1, "levels/2-01.lvl"},
                        {31, 33, 2, "levels/3-01.lvl"}, {76, 78, 5, "levels/6-01.lvl"}, {90, 92, 5, "levels/6-15.lvl"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    EXPECT_EQ(levelScene(c.level), c.scene);
    EXPECT_EQ(levelOfScene(c.scene), c.level);
    EXPECT_EQ(recordOfScene(c.scene), c.level - 1);
    EXPECT_EQ(worldOfScene(c.scene), c.world);
    EXPECT_EQ(levelFileName(c.level), c.file);
  }
  EXPECT_EQ(levelFileName(90, ".solution"), "levels/6-15.solution");
  EXPECT_EQ(kLastLevelScene, lastLevelFromEnd(kSceneCount));
}

TEST(SceneLayoutTest, ScenesOutsideTheLevelsHaveNoLevel) {
  for (int scene : {kLogoScene, kMenuScene, kIntroScene, spareScene(kSceneCount), sharedScene(kSceneCount)}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    EXPECT_FALSE(isLevelScene(scene));
    EXPECT_EQ(levelOfScene(scene), 0);
  }
}

TEST(SceneLayoutTest, ArtScenesAreCountedFromTheEndOfTheBuild) {
  // A build with scenes added in the middle keeps its art and shared scenes at the end.
  for (int n : {kSceneCount, 120}) {
    SCOPED_TRACE("N = " + std::to_string(n));
    EXPECT_EQ(artSceneOfWorld(0, n), n - 6);
    EXPECT_EQ(artSceneOfWorld(2, n), n - 6);
    EXPECT_EQ(artSceneOfWorld(1, n), n - 5);
    EXPECT_EQ(artSceneOfWorld(5, n), n - 2);
    EXPECT_FALSE(isArtScene(spareScene(n), n));
    EXPECT_TRUE(isArtScene(n - 6, n));
    EXPECT_TRUE(isArtScene(n - 2, n));
    EXPECT_FALSE(isArtScene(sharedScene(n), n));
  }
  EXPECT_EQ(artSceneOfLevelScene(kLastLevelScene, kSceneCount), kSceneCount - 2);
}

}  // namespace
