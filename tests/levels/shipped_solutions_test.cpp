// Every shipped level loads without problems and its solution, played headless from a fresh
// save, reaches the portal with all of the level's stars.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/fresh_game.h"
#include "app/runner.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "harness/solution_run.h"
#include "levels/level_run.h"

namespace levels_test {
namespace {

namespace fs = std::filesystem;

class ShippedLevelsTest : public qt_test::FreshGameTest, public ::testing::WithParamInterface<int> {
protected:
  fs::path scratch() const { return dir / "scratch"; }
};

TEST_P(ShippedLevelsTest, SolutionReachesThePortalWithEveryStar) {
  const fs::path level = game::levelFilePath(GetParam());
  ASSERT_TRUE(fs::exists(level)) << level;
  const game::LevelRunReport r = game::runSolution(level, game::solutionFilePath(level), scratch());
  EXPECT_TRUE(r.passed()) << r.json().dump() << "\n" << r.trail;
  EXPECT_EQ(r.starsInLevel, 3);
  EXPECT_EQ(r.deaths, 0);
}

// Every level of the game that has its file in the content folder.
std::vector<int> shippedLevels() {
  std::vector<int> numbers;
  for (int n = 1; n <= game::layout::kLevelCount; ++n)
    if (fs::exists(fs::path(QT_CONTENT_DIR) / game::layout::levelFileName(n))) numbers.push_back(n);
  return numbers;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevelsTest, ::testing::ValuesIn(shippedLevels()));

}  // namespace
}  // namespace levels_test
