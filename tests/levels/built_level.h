#pragma once
// A fixture for tests that build a level from its text, as the game builds a level file, into a
// world of their own and step it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/file_text.h"
#include "../support/fresh_game.h"
#include "app/runner.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/world.h"
#include "levels/level_builder.h"
#include "levels/level_file.h"
#include "flow/program_state.h"
#include "levels/level_run.h"
#include "levels/register_levels.h"
#include "menus/singleton.h"
#include "menus/sound_manager.h"

namespace levels_test {

inline const std::filesystem::path kLevelData = std::filesystem::path(QT_TEST_DATA_DIR) / "levels";

using qt_test::fileText;

class BuiltLevelTest : public qt_test::FreshGameTest {
protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    game::registerLevelsTypes();
  }

  /// Builds level text into `world` (at the level's own build index) and runs its first frame.
  /// The parsed level stays with the fixture, so the world can build it again (a replay).
  void build(engine::World& world, const std::string& text, const std::string& name) {
    parsed_ = game::parseLevel(text, name);
    ASSERT_TRUE(parsed_.ok()) << parsed_.problems.front().text(name);
    game::Singleton<game::SoundManager>::resetClassState();  // the level starts its ambience
    world.setSceneCount(100);
    world.setSceneLoader([this](int, int) { return game::buildLevel(parsed_); });
    ASSERT_TRUE(world.loadSceneNow(levelIndex(parsed_.level)));
    world.step();
  }
  static int levelIndex(const game::LevelFile& lv) { return game::layout::sceneOfRecord(lv.record()); }

  game::LevelParse parsed_;
};

}  // namespace levels_test
