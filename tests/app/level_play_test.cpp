// Levels played from level files with input scripts, the whole game around them (the shared
// scene with its menus, the art scene), as a player meets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "../support/fresh_game.h"
#include "app/runner.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "flow/save_data.h"
#include "flow/ui_manager.h"
#include "levels/level_run.h"
#include "levels/register_levels.h"
#include "elements/tutor_level.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

using game::GravityCtrl;
using game::SaveData;

namespace app_test {
namespace {

namespace fs = std::filesystem;
using namespace engine;

const fs::path kData = QT_TEST_DATA_DIR;

class LevelPlayTest : public qt_test::FreshSessionTest {
protected:
  void SetUp() override {
    FreshSessionTest::SetUp();
    game::registerLevelsTypes();
  }

  /// Plays `level` (under tests/data/levels) with `script` (under tests/data/play) to the end of
  /// the script, calling `each` after every frame.
  void play(const std::string& level, const std::string& script, const std::function<void(World&)>& each) {
    app::RunOptions o;
    o.levelFile = (kData / "levels" / level).string();
    o.input = (kData / "play" / script).string();
    startSession(o);
    ASSERT_TRUE(session);
    while (session->step()) each(session->world());
  }

  /// The level record that a level file of `world` and `level` plays into.
  static const game::Level* record(World& w, int world, int level) {
    const SaveData* save = w.findObjectOfType<SaveData>();
    const size_t i = static_cast<size_t>((world - 1) * 15 + level - 1);
    return save && i < save->levels.size() ? &save->levels[i] : nullptr;
  }

  static bool menuFullyShown(World& w, const char* tag) {
    const Object* o = w.findWithTag(tag);
    const CanvasGroup* g = o ? o->getComponent<CanvasGroup>() : nullptr;
    return g && g->alpha == 1;
  }

};

TEST_F(LevelPlayTest, ATiltedDeviceDoesNotTurnTheLevelBehindTheFailMenu) {
  for (const char* level : {"spike_walk", "fall_death"}) {
    SCOPED_TRACE(level);
    int shownFrames = 0, turnedFrames = 0;
    play(std::string(level) + ".lvl", level == std::string("spike_walk") ? "spike_tilted.txt" : "fall_tilted.txt",
         [&](World& w) {
           if (menuFullyShown(w, "UIFail")) ++shownFrames;
           if (GravityCtrl::gravityDirection != 3) ++turnedFrames;
         });
    EXPECT_GT(shownFrames, 100) << "the fail menu comes up and stays";
    EXPECT_EQ(turnedFrames, 0);
  }
}

TEST_F(LevelPlayTest, InASecondSectionTheRopeACeilingBumpAndCrumbledSandKeepToThatSection) {
  int framesInSecond = 0, framesOutOfSection = 0;
  bool rode = false, crumbled = false;
  play("section_rope.lvl", "section_rope.txt", [&](World& w) {
    const Object* player = w.findWithTag("Player");
    const Object* map2 = w.find("Map2");
    if (map2)
      for (const Object* c : map2->children()) crumbled = crumbled || c->name == "SandCrumble";
    if (!player || !map2 || GravityCtrl::currentMap.get() != map2) return;
    ++framesInSecond;
    if (game::CharacterStatus::onRope) rode = true;
    else if (player->parent() != map2) ++framesOutOfSection;
  });
  EXPECT_GT(framesInSecond, 60) << "the teleporter brought the character over";
  EXPECT_TRUE(rode);
  EXPECT_TRUE(crumbled) << "the sand's dust turns with the section it is in";
  EXPECT_EQ(framesOutOfSection, 0) << "off the rope, the character belongs to the section it is in";
}

TEST_F(LevelPlayTest, FirefliesSetFreeInASecondSectionLightThatSectionAndTurnWithIt) {
  int freeFrames = 0, framesAway = 0, framesElsewhere = 0;
  bool turned = false;
  play("firefly_section.lvl", "firefly_section.txt", [&](World& w) {
    const Object* swarm = w.find("Fireflies");
    const Object* map2 = w.find("Map2");
    if (!swarm || !map2 || !swarm->activeInHierarchy()) return;
    ++freeFrames;
    turned = turned || GravityCtrl::gravityDirection != 3;
    if (swarm->parent() != map2) ++framesElsewhere;
    // Each firefly wanders in a box of 7.7 by 4.2 units about its section's root.
    for (const Object* fly : swarm->children())
      if (fly->name.rfind("Firefly", 0) == 0 && glm::length(fly->transform.position() - map2->transform.position()) > 9.0f)
        ++framesAway;
  });
  EXPECT_GT(freeFrames, 120) << "the character reached the trigger in the second section";
  EXPECT_TRUE(turned);
  EXPECT_EQ(framesElsewhere, 0) << "the swarm belongs to the section it was set free in";
  EXPECT_EQ(framesAway, 0) << "no firefly strays from the character's section";
}

TEST_F(LevelPlayTest, KeysPressedInThePauseMenuDoNotTurnTheLevelOrJumpAfterResume) {
  int pausedFrames = 0, turnedFrames = 0, framesAfter = 0;
  float restY = 0, highest = -100;
  play("spike_walk.lvl", "pause_keys.txt", [&](World& w) {
    const Object* player = w.findWithTag("Player");
    if (!player) return;
    if (game::UIManager::UIShown) {
      ++pausedFrames;
      restY = player->transform.localPosition.y;
    } else if (pausedFrames > 0) {
      ++framesAfter;
      highest = std::max(highest, player->transform.localPosition.y);
    }
    if (GravityCtrl::gravityDirection != 3) ++turnedFrames;
  });
  ASSERT_GT(pausedFrames, 30) << "the pause menu came up";
  ASSERT_GT(framesAfter, 100) << "and was left again";
  EXPECT_EQ(turnedFrames, 0) << "the tilt key pressed in the menu turned the level";
  EXPECT_LT(highest - restY, 0.05f) << "the Space that chose Resume made the character jump";
}

TEST_F(LevelPlayTest, ACharacterKilledByASkyWallStopsCountsOneDeathAndCompletesNothing) {
  bool succeeded = false;
  play("sky_walls.lvl", "wait.txt", [&](World& w) { succeeded = succeeded || menuFullyShown(w, "UISucceed"); });
  World& w = session->world();
  const game::Level* r = record(w, 2, 3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->death, 1) << "one death, however many walls it drifts through";
  EXPECT_EQ(r->star, 0) << "the level is not completed";
  EXPECT_FALSE(succeeded);
  EXPECT_TRUE(menuFullyShown(w, "UIFail"));
}

TEST_F(LevelPlayTest, AnUprightStreamDoesNotBlowWhileTheLevelStandsUprightFromItsStart) {
  float highest = -100;
  play("wind_upright.lvl", "wait.txt", [&](World& w) {
    if (const Object* player = w.findWithTag("Player")) highest = std::max(highest, player->transform.localPosition.y);
  });
  // The character starts at y = -1, above the brick; the ceiling holds it at about y = 3.
  EXPECT_GT(highest, 2.0f) << "it drifts up past the stream";
  EXPECT_FALSE(game::CharacterStatus::inWind);
}

TEST_F(LevelPlayTest, OnlyReachingAStepsMarkAdvancesTheTutorialNotLeavingAndReenteringTheStart) {
  int maxProgress = -1;
  play("tutorial_start.lvl", "jump_and_step_back.txt", [&](World& w) {
    if (const Object* t = w.findWithTag("Tutor"))
      if (const auto* level = t->getComponent<game::TutorLevel>())
        maxProgress = std::max(maxProgress, level->tutorProgress);
  });
  EXPECT_EQ(maxProgress, 0) << "the first step stays shown until its mark is reached";
}

TEST_F(LevelPlayTest, ACharacterWalkingIntoEitherEndOfALiftRidesTheNextPlatform) {
  // Walking into the end of a lift's span at any point of the platforms' round must never end in
  // a pit at that end; the character rides a platform, or waits beside one that held it back.
  // Heights are world y: upright, the floor beside the lift cell has its top at -2.5 and the
  // pit would hold the character below -2.8; upside down (two right turns), the ledge beside the
  // top of the sinking column stands 1.5 from the level's centre, the pit under the ceiling
  // would hold it below -1.8, and a ride carries it past 0.5.
  struct Case {
    fs::path level;
    const char* turns;
    int walk;
    float pitBelow, liftedAbove;
  };
  const Case cases[] = {{kData / "levels" / "lift_ride.lvl", "", 40, -2.8f, 0.0f},
                        {fs::path(QT_CONTENT_DIR) / "levels" / "4-01.lvl", "", 75, -2.8f, 0.0f},
                        {kData / "levels" / "lift_ceiling.lvl", "tilt right\nwait 30\ntilt right\nwait 30\n", 40, -1.8f, 0.5f}};
  for (const Case& c : cases) {
    int pits = 0, lifted = 0;
    for (int start = 0; start < 20; ++start) {
      const fs::path script = dir / "lift_walk.txt";
      std::ofstream(script) << c.turns << "wait " << start * 8 << "\nhold right " << c.walk << "\nwait 400\n";
      float lowest = 100, highest = -100;
      play(c.level.string(), script.string(), [&](World& w) {
        const Object* player = w.findWithTag("Player");
        if (!player || GravityCtrl::isRotating || (*c.turns && GravityCtrl::gravityDirection != 1)) return;
        lowest = std::min(lowest, player->transform.position().y);
        highest = std::max(highest, player->transform.position().y);
      });
      pits += lowest < c.pitBelow;
      lifted += highest > c.liftedAbove;
    }
    std::printf("%s: %d of 20 start times end in a pit, %d are lifted\n", c.level.filename().c_str(), pits, lifted);
    EXPECT_EQ(pits, 0) << c.level;
    EXPECT_GT(lifted, 0) << c.level;
  }
}

TEST_F(LevelPlayTest, AStarThatATutorialStepRevealsKeepsTheStarsTakenBeforeIt) {
  play("tutorial_star.lvl", "walk_right.txt", [](World&) {});
  const game::Level* r = record(session->world(), 1, 2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->star, 3) << "completed with both stars";
}

}  // namespace
}  // namespace app_test
