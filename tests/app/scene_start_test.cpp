// Starting a run in a scene by its build index: a level's scene comes with the shared scene and
// its world's art scene, as a level entered from the menus does, so that its menus can leave it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/fresh_game.h"
#include "app/runner.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "flow/black_panel.h"
#include "flow/ui_manager.h"
#include "levels/level_run.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

class SceneStartTest : public qt_test::FreshSessionTest {
protected:
  // A headless run from `scene` or `level` with no input yet; the game's state as at a start.
  void start(int scene, int level) {
    app::RunOptions o;
    o.scene = scene;
    o.level = level;
    startSession(o);
    if (!session) return;
    input = &session->world().system<InputSystem>().install<ManualInputBackend>();
  }
  std::vector<int> loaded() {
    std::vector<int> scenes;
    for (const LoadedScene& s : session->world().loadedScenes()) scenes.push_back(s.buildIndex);
    std::sort(scenes.begin(), scenes.end());
    return scenes;
  }

  ManualInputBackend* input = nullptr;
};

TEST_F(SceneStartTest, ALevelSceneStartsWithTheScenesThatTheSameLevelStartsWith) {
  // Build indices 3 to 92 are the ninety levels; the others load alone.
  struct Case {
    int scene, level;
  };
  for (const Case& c : {Case{5, 3}, Case{3, 1}, Case{20, 18}, Case{92, 90}}) {
    SCOPED_TRACE(testing::Message() << "--scene " << c.scene << " against --level " << c.level);
    start(0, c.level);
    steps(3);
    const std::vector<int> asLevel = loaded();
    start(c.scene, 0);
    steps(3);
    EXPECT_EQ(loaded(), asLevel);
    EXPECT_EQ(session->world().activeSceneBuildIndex(), c.scene);
    EXPECT_GT(asLevel.size(), 1u);
  }
  for (int scene : {0, 1, 2}) {
    start(scene, 0);
    steps(3);
    EXPECT_EQ(loaded(), std::vector<int>{scene}) << "--scene " << scene;
  }
}

TEST_F(SceneStartTest, PauseAndHomeInALevelStartedDirectlyGoBackToTheMenu) {
  struct Case {
    int scene, level;
    int levelScene;  // where the run plays
  };
  // The intro (scene 2), skipped, leads into the first level.
  for (const Case& c : {Case{5, 0, 5}, Case{0, 3, 5}, Case{2, 0, 3}}) {
    SCOPED_TRACE(testing::Message() << "--scene " << c.scene << " --level " << c.level);
    start(c.scene, c.level);
    auto press = [&](Key k) {
      input->setKey(k, true);
      steps(1);
      input->setKey(k, false);
      steps(10);
    };
    steps(60);
    if (c.scene == 2) {
      press(Key::Escape);  // shows the skip control
      press(Key::Escape);  // skips
      for (int i = 0; i < 600 && session->world().activeSceneBuildIndex() != c.levelScene; ++i) session->step();
      steps(60);
    }
    ASSERT_EQ(session->world().activeSceneBuildIndex(), c.levelScene);
    press(Key::Escape);
    steps(50);
    Object* pause = session->world().find("LevelUI/Pause");
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(game::UIManager::UIShown);
    ASSERT_EQ(pause->getComponent<CanvasGroup>()->alpha, 1.0f);
    Object* homeObject = pause->findChild("MainBackGround/Home");
    ASSERT_NE(homeObject, nullptr);
    Button* home = homeObject->getComponent<Button>();
    ASSERT_NE(home, nullptr);
    home->invokeClick();
    for (int i = 0; i < 600 && session->world().activeSceneBuildIndex() != 1; ++i) session->step();
    EXPECT_EQ(session->world().activeSceneBuildIndex(), 1);
    steps(60);
    EXPECT_EQ(loaded(), std::vector<int>{1});
    // The menu scene brings its own fade panel; the one the level started with is gone.
    EXPECT_EQ(session->world().findAllWithTag("BlackPanel").size(), 1u);
    // No level is completed yet, so the agreement shows, and nothing opens over it.
    const Object* levels = session->world().findWithTag("UILevelSelect");
    ASSERT_NE(levels, nullptr);
    const CanvasGroup* group = levels->getComponent<CanvasGroup>();
    EXPECT_TRUE(!levels->activeInHierarchy() || (group && group->alpha == 0.0f && !group->blocksRaycasts))
        << "the level selection opened over the agreement";
  }
}

}  // namespace
