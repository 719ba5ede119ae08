// The closing sequence of the final level as a level file builds it: the boss falling into its
// portal plays the ending cutscene, which nothing skips, hides the boss at 2 s and shows the
// success menu at 9.5 s, whose Continue leads back to the start of the game.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "../support/fresh_game.h"
#include "app/runner.h"
#include "elements/boss_portal.h"
#include "engine/anim/animator.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/platform/crypto.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "flow/black_panel.h"
#include "flow/cutscene.h"
#include "flow/save_data.h"
#include "flow/save_key.h"
#include "levels/level_builder.h"
#include "levels/level_file.h"
#include "levels/level_run.h"
#include "player/character_status.h"

namespace cutscene_flow_test {
namespace {

using namespace engine;
using namespace game;
namespace fs = std::filesystem;

// The boss stands over its portal, so it falls in as soon as the level runs.
constexpr const char* kFinalLevel =
    "world 6\nlevel 15\ntitle LEVEL_6_15\ngrid\n"
    "########\n"
    "#@.M...#\n"
    "###.####\n"
    "###P####\n"
    "########\n";

class FinalLevelTest : public qt_test::FreshGameTest {
protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    input = &world.system<InputSystem>().install<ManualInputBackend>();
    const LevelParse parsed = parseLevel(kFinalLevel, "final.lvl");
    ASSERT_TRUE(parsed.ok());
    world.setSceneCount(100);
    world.setSceneLoader([parsed](int index, int) {
      if (index == BossPortal::kFinalLevelScene) return buildLevel(parsed);
      if (index == 99) return SceneFiles::loadFile(fs::path(QT_CONTENT_DIR) / "scenes" / "shared.json");
      return true;
    });
    SaveData::ensureOne();
    world.loadScene(BossPortal::kFinalLevelScene);
    world.loadScene(99, true);
    world.step();
  }
  void stepSeconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) world.step();
  }
  float succeedAlpha() {
    Object* menu = world.findWithTag("UISucceed");
    EXPECT_NE(menu, nullptr);
    return menu ? menu->getComponent<CanvasGroup>()->alpha : -1;
  }

  World world;
  ManualInputBackend* input = nullptr;
};

TEST_F(FinalLevelTest, TheBossInThePortalPlaysTheEndingWhichNothingSkipsThenTheSuccessMenu) {
  Object* ending = world.findWithTag("Cutscene");
  ASSERT_NE(ending, nullptr) << "the portal brings the closing cutscene into a level built from a file";
  Cutscene* cutscene = ending->getComponent<Cutscene>();
  ASSERT_NE(cutscene, nullptr);
  EXPECT_FALSE(ending->getComponent<Animator>()->GetBool("play")) << "it waits for the boss";
  Object* boss = world.findWithTag("Boss");
  ASSERT_NE(boss, nullptr);

  for (int i = 0; i < 120 && !CharacterStatus::avoidInput; ++i) world.step();
  ASSERT_TRUE(CharacterStatus::avoidInput) << "the boss fell into its portal";
  EXPECT_TRUE(ending->getComponent<Animator>()->GetBool("play"));
  EXPECT_EQ(SaveData::ensureOne().levels[layout::kLevelCount - 1].star, 1) << "saved before the cutscene ends";
  EXPECT_LT(succeedAlpha(), 1.0f);

  // Keys, a finger and "Cancel" all through the cutscene: the ending has no skip.
  for (int i = 0; i < 4; ++i) {
    input->setKey(Key::A, true);
    world.step();
    input->setKey(Key::A, false);
    input->setKey(Key::Escape, true);
    world.step();
    input->setKey(Key::Escape, false);
    stepSeconds(0.5f);
  }
  EXPECT_FALSE(cutscene->pressSkip);
  EXPECT_FALSE(boss->activeSelf()) << "hidden after 2 s";
  EXPECT_TRUE(ending->activeSelf());
  EXPECT_LT(succeedAlpha(), 1.0f);

  stepSeconds(9.4f - 4 * 32 / 60.0f);  // 9.4 s since the boss arrived
  EXPECT_LT(succeedAlpha(), 1.0f);
  EXPECT_TRUE(ending->activeSelf());
  stepSeconds(0.2f);
  EXPECT_FLOAT_EQ(succeedAlpha(), 1.0f);
  EXPECT_FALSE(ending->activeSelf());
  EXPECT_FALSE(CharacterStatus::avoidInput);

  // After the last level, Continue leads back to the start of the game.
  Object* cont = world.find("LevelUI/Succeed/MainBackGround/Continue");
  ASSERT_NE(cont, nullptr);
  cont->getComponent<Button>()->invokeClick();
  world.step();
  EXPECT_EQ(BlackPanel::levelToLoad, 0);
}

}  // namespace
}  // namespace cutscene_flow_test
