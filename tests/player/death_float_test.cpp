// Fall death and the floating character: how far a fall may go, jelly, turns during a fall, the
// death's save record, and the floating character's rise under a surface.
#include "player_fixture.h"

#include <filesystem>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "flow/io_helper.h"
#include "flow/show_n_hide.h"
#include "flow/save_data.h"

namespace player_test {
namespace {

namespace fs = std::filesystem;

class DeathTest : public PlayerFixture {
protected:

  /// A bare character: the death component on an object named "Player", with the player's
  /// animator; the test sets the ground flags and heights itself.
  DeathEvent& character(float y) {
    Object& o = world.createObject("Player");
    o.tag = "Player";
    o.transform.localPosition = Vec3(0, y, 0);
    world.beginBuild();
    auto* d = o.addComponent<DeathEvent>();
    o.addComponent<Animator>()->controller = "player";
    world.endBuild();
    world.activateNew(o);
    return *d;
  }
  /// One frame with the character at height `y`, on ground or not.
  void frameAt(DeathEvent& d, float y, bool onGround) {
    d.transform().localPosition.y = y;
    CharacterMovement::onGround = onGround;
    step();
  }
  /// Makes the active scene the one with this build index (a level for indices 3 to 92).
  void enterScene(int buildIndex) {
    world.setSceneLoader([](int, int) { return true; });
    ASSERT_TRUE(world.loadSceneNow(buildIndex));
  }

};

TEST_F(DeathTest, ALandingAfterFallingTheDeathHeightKillsUnlessOnJelly) {
  struct Case {
    float drop;
    bool jelly;
    bool dies;
  };
  for (const Case c : {Case{3.8f, false, true}, Case{3.79f, false, false}, Case{3.8f, true, false}, Case{6, true, false}}) {
    SCOPED_TRACE(testing::Message() << "drop " << c.drop << (c.jelly ? " onto jelly" : ""));
    game::resetLevelState();
    DeathEvent& d = character(4);
    frameAt(d, 4, true);
    frameAt(d, 4.5f, false);  // a jump up: the fall counts from the highest point
    CharacterStatus::onJelly = c.jelly;
    frameAt(d, 4.5f - c.drop, false);
    frameAt(d, 4.5f - c.drop, true);
    EXPECT_EQ(d.runDeath, c.dies);
    EXPECT_EQ(DeathEvent::deadDead, c.dies);
    EXPECT_EQ(CharacterStatus::canMove, !c.dies);
    EXPECT_EQ(CharacterStatus::avoidInput, c.dies);
    EXPECT_EQ(d.getComponent<Animator>()->GetBool("Death"), c.dies);
    world.destroy(d.object());
    step();
  }
}

TEST_F(DeathTest, AFallFromTheJellyCountsFromTheJelly) {
  // A long drop onto jelly, a bounce that never rests on it, a short hop onto a brick beside it.
  game::resetLevelState();
  DeathEvent& d = character(8);
  frameAt(d, 8, true);
  CharacterStatus::onJelly = true;
  frameAt(d, 2, false);
  frameAt(d, 2.6f, false);
  CharacterStatus::onJelly = false;
  frameAt(d, 1.5f, false);
  frameAt(d, 1.5f, true);
  EXPECT_FALSE(d.runDeath);
}

TEST_F(DeathTest, ATeleportRestartsTheMeasurement) {
  game::resetLevelState();
  DeathEvent& d = character(5);
  frameAt(d, 5, true);
  frameAt(d, 3, false);  // 2 down into the teleporter
  d.transform().localPosition.y = 20;
  d.RestartFall();       // arrives at the destination
  frameAt(d, 20, false);
  frameAt(d, 18, false);  // 2 down from the destination
  frameAt(d, 18, true);
  EXPECT_FALSE(d.runDeath);
}

TEST_F(DeathTest, ATurnDuringAFallRestartsTheMeasurement) {
  for (bool turn : {false, true}) {
    SCOPED_TRACE(turn ? "turned" : "not turned");
    game::resetLevelState();
    DeathEvent& d = character(5);
    frameAt(d, 5, true);
    frameAt(d, 3, false);
    if (turn) GravityCtrl::gravityDirection = 0;
    frameAt(d, 2.5f, false);
    frameAt(d, 0.5f, false);  // 4.5 below the start, 2.5 below the turn
    frameAt(d, 0.5f, true);
    EXPECT_EQ(d.runDeath, !turn);
    world.destroy(d.object());
    step();
  }
}

TEST_F(DeathTest, ADeathCountsInTheLevelsRecordAndRewritesTheSaveFileOnce) {
  enterScene(5);  // level record 2
  SaveData& save = SaveData::ensureOne();
  ASSERT_TRUE(fs::exists(save.filename));
  Object& failMenu = world.createObject("UIFail");
  failMenu.tag = "UIFail";
  world.beginBuild();
  auto* panel = failMenu.addComponent<CanvasGroup>();
  panel->alpha = 0;
  failMenu.addComponent<ShowNHide>();
  world.endBuild();
  world.activateNew(failMenu);

  DeathEvent& d = character(5);
  frameAt(d, 5, true);
  frameAt(d, 0, false);
  fs::remove(save.filename);
  frameAt(d, 0, true);
  ASSERT_TRUE(d.runDeath);
  EXPECT_EQ(save.levels[2].death, 1);
  ASSERT_TRUE(fs::exists(save.filename)) << "the death rewrote the file";
  const auto stored = IOHelper::GetData(save.filename);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ((*stored)[2].death, 1);
  EXPECT_EQ((*stored)[1].death + (*stored)[3].death, 0);

  fs::remove(save.filename);
  for (int i = 0; i < 100; ++i) frameAt(d, 0, i % 2 == 0);  // more landings, long after
  EXPECT_FALSE(fs::exists(save.filename)) << "one death, one write";
  EXPECT_EQ(save.levels[2].death, 1);
  EXPECT_EQ(panel->alpha, 1) << "the death animation's end opens the fail menu";
}

TEST_F(DeathTest, ADeathOutsideALevelCountsNowhere) {
  enterScene(1);
  SaveData& save = SaveData::ensureOne();
  LogCapture log;
  DeathEvent& d = character(5);
  frameAt(d, 5, true);
  frameAt(d, 0, false);
  frameAt(d, 0, true);
  EXPECT_TRUE(d.runDeath);
  int deaths = 0;
  for (const Level& l : save.levels) deaths += l.death;
  EXPECT_EQ(deaths, 0);
  EXPECT_TRUE(log.contains("not a level")) << log.text();
}

TEST_F(DeathTest, TheFloatingCharacterNeverDiesByFalling) {
  DeathEvent& d = character(5);
  d.object().name = "FloatingPlayer";
  frameAt(d, 5, true);
  frameAt(d, 0, false);
  frameAt(d, 0, true);
  EXPECT_FALSE(d.runDeath);
}

class FloatTest : public PlayerFixture {};

TEST_F(FloatTest, TheFloatingCharacterRisesUntilASurfaceIsWithinReach) {
  struct Case {
    float gap;  // from the character's position up to the surface
    bool inWind;
    bool rises;
  };
  for (const Case c : {Case{0.55f, false, false}, Case{0.56f, false, true}, Case{0.55f, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.gap << (c.inWind ? " in wind" : ""));
    game::resetLevelState();
    Object& f = place("floating_player", Vec3(0.5f, 0, 0));
    step();
    EXPECT_TRUE(map().getComponent<GravityCtrl>()->skyLevel) << "the floating mover marks the level";
    auto* mover = f.getComponent<CharacterFloat>();
    f.transform.setPosition(Vec3(0.5f, 2, 0));
    Object& ceiling = brick(0.5f, 2 + c.gap + 0.5f);
    CharacterStatus::inWind = c.inWind;
    mover->moveDirection.y = c.inWind ? 1.0f : 0.0f;  // the wind may have pushed it up
    step();
    EXPECT_EQ(CharacterFloat::floating, c.rises);
    EXPECT_FLOAT_EQ(mover->moveDirection.y, c.rises ? 2.0f : 0.0f);
    EXPECT_NEAR(f.transform.position().y, c.rises ? 2 + 2.0f / 60 : 2, 1e-4f);
    world.destroy(f);
    world.destroy(ceiling);
    step();
  }
}

}  // namespace
}  // namespace player_test
