// Gravity turns and the level root's turn: the tilt thresholds, the wrap of directions, what
// holds a turn back, the grid snap, the touch panels and the camera framing.
#include "player_fixture.h"

#include <cmath>

#include "engine/anim/renderers.h"

namespace player_test {
namespace {

// Reaches the two components on the level root that the tests drive: one decides on a turn and
// keeps the direction, the other places the character. The direction and the movement flags are
// static, so tests write them directly to set up a case.
class GravityTest : public PlayerFixture {
protected:
  GravityCtrl& gravity() { return *map().getComponent<GravityCtrl>(); }
  RotateCtrl& rotation() { return *map().getComponent<RotateCtrl>(); }
  /// One frame with the device held at (ax, ay), from direction `from`, with the character free
  /// to turn; returns the direction after it.
  int tiltFrame(int from, float ax, float ay) {
    // Overwriting the direction makes each call independent of the result of the one before. Only
    // the tilt reading is then left to decide what the single frame does.
    GravityCtrl::gravityDirection = from;
    CharacterMovement::canRotate = true;
    input->frame.acceleration = Vec3(ax, ay, 0);
    step();
    return GravityCtrl::gravityDirection;
  }
  /// The level root's z angle, degrees in [0, 360).
  float rootAngle() { return std::fmod(map().transform.eulerAngles().z + 0.5f, 360.0f) - 0.5f; }
};

TEST_F(GravityTest, TheDeviceTurnsTheLevelAtTheThresholdsOfEachDirection) {
  map();
  step();
  struct Case {
    int from;
    float ax, ay;
    int to;
  };
  // Each direction has two ways out, and both axes must pass. From 3, a turn to 0 needs ax of at
  // least 0.75 and ay of at least -0.25; the limits themselves count, while 0.74 or -0.26 keeps
  // the level still. The last row of each direction holds the device just as that direction leaves
  // it, which must not turn the level again. 0.25 and 0.75 are exact in binary, so testing right
  // on the limit is reliable.
  const Case cases[] = {
      {3, 0.75f, -0.25f, 0},  {3, 0.74f, -0.25f, 3}, {3, 0.75f, -0.26f, 3},  {3, -0.75f, -0.25f, 2},
      {3, -0.74f, -0.25f, 3}, {3, 0.0f, -1.0f, 3},
      {0, 0.25f, 0.75f, 1},   {0, 0.26f, 0.75f, 0},  {0, 0.25f, 0.74f, 0},   {0, 0.25f, -0.75f, 3},
      {0, 0.25f, -0.74f, 0},  {0, 1.0f, 0.0f, 0},
      {1, -0.75f, 0.25f, 2},  {1, -0.74f, 0.25f, 1}, {1, -0.75f, 0.26f, 1},  {1, 0.75f, 0.25f, 0},
      {1, 0.75f, 0.26f, 1},   {1, 0.0f, 1.0f, 1},
      {2, -0.25f, -0.75f, 3}, {2, -0.26f, -0.75f, 2}, {2, -0.25f, -0.74f, 2}, {2, -0.25f, 0.75f, 1},
      {2, -0.26f, 0.75f, 2},  {2, -1.0f, 0.0f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " at (" << c.ax << ", " << c.ay << ")");
    EXPECT_EQ(tiltFrame(c.from, c.ax, c.ay), c.to);
  }
}

TEST_F(GravityTest, TurnsWrapAroundAndTheRootStandsAtAQuarterTurnPerStep) {
  map();
  step();
  const int rights[] = {0, 1, 2, 3};
  const float angles[] = {270, 180, 90, 0};  // -90 * ((d + 1) mod 4)
  // The start direction is 3, so the first right turn already wraps to 0. There the formula gives
  // -90 * 1, which reads as 270; at 3 it gives -90 * 0, the upright root.
  for (int i = 0; i < 4; ++i) {
    gravity().RotateToRight();
    EXPECT_EQ(GravityCtrl::gravityDirection, rights[i]);
    // rootAngle adds half a degree before the wrap and takes it off afterwards, so a root at
    // 359.9999 reads as about -0.0001 and still compares as near 0.
    EXPECT_NEAR(rootAngle(), angles[i], 1e-3f);
  }
  gravity().RotateToLeft();
  EXPECT_EQ(GravityCtrl::gravityDirection, 2) << "3 turned left";
  // Only the direction is set here, the root is not turned with it, so the root's angle is not
  // checked after this point.
  GravityCtrl::gravityDirection = 0;
  gravity().RotateToLeft();
  EXPECT_EQ(GravityCtrl::gravityDirection, 3) << "0 turned left wraps to 3";
  EXPECT_FALSE(GravityCtrl::isRotating) << "a turn ends within the call";
}

TEST_F(GravityTest, NothingTurnsTheLevelWhileSomethingHoldsItStill) {
  map();
  Object& boss = world.createObject("Boss", &map());
  boss.tag = "Boss";
  world.beginBuild();
  auto* bossEvent = boss.addComponent<BossEvent>();
  world.endBuild();
  world.activateNew(boss);
  step();

  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; a hold
    // that needs anything else must get it as a parameter.
    void (*hold)(GravityCtrl&, BossEvent&);
    bool turns;
  };
  const Case cases[] = {
      {"nothing holds it", [](GravityCtrl&, BossEvent&) {}, true},
      // A hidden boss is no boss; shown again (the next case) it holds the level once more.
      {"boss in the air, hidden",
       [](GravityCtrl&, BossEvent& b) {
         b.onGround = false;
         b.object().setActive(false);
       },
       true},
      {"boss in the air", [](GravityCtrl&, BossEvent& b) { b.onGround = false; }, false},
      {"menu shown", [](GravityCtrl&, BossEvent&) { UIManager::UIShown = true; }, false},
      {"input suspended", [](GravityCtrl&, BossEvent&) { CharacterStatus::avoidInput = true; }, false},
      {"rotation disabled", [](GravityCtrl& g, BossEvent&) { g.levelRotationEnabled = false; }, false},
      // Until a floating level has run, `floating` is true: only a character at rest may turn.
      {"moving, floating still true", [](GravityCtrl&, BossEvent&) { CharacterMovement::canRotate = false; }, false},
      {"moving after a floating level",
       [](GravityCtrl&, BossEvent&) {
         CharacterMovement::canRotate = false;
         CharacterFloat::floating = false;
       },
       true},
      {"moving in wind",
       [](GravityCtrl&, BossEvent&) {
         CharacterMovement::canRotate = false;
         CharacterFloat::floating = false;
         CharacterStatus::inWind = true;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the static state back, including direction 3, after a case that turned the level. The
    // component fields and the boss are not static state, so the lines below restore them by hand.
    game::resetLevelState();
    gravity().levelRotationEnabled = true;
    boss.setActive(true);
    // The boss's own fall test stays out of it (a turn switches the boss back on).
    bossEvent->setEnabled(false);
    bossEvent->onGround = true;
    CharacterMovement::canRotate = true;
    // The hold comes after all the defaults, since setting canRotate or onGround later would undo
    // it.
    c.hold(gravity(), *bossEvent);
    // A full tilt to the right passes the threshold from 3 to 0 with room to spare, so a direction
    // that stays at 3 can only come from the hold.
    input->frame.acceleration = Vec3(1, 0, 0);
    step();
    EXPECT_EQ(GravityCtrl::gravityDirection, c.turns ? 0 : 3);
  }
}

TEST_F(GravityTest, ATurnFreezesTheCharacterAndItCannotSteerUntilItLandsAgain) {
  floor(-3.5f, 3.5f, -1);
  // A wall on the right, which a right turn makes the floor about two units below.
  for (float y = 0; y <= 4; y += 1) brick(3.5f, y);
  panels();
  Object& p = playerOn(0.5f, -0.5f);
  step(10);
  ASSERT_TRUE(CharacterMovement::canRotate);
  ASSERT_TRUE(CharacterStatus::rotateLand);

  // The reading stays like this to the end of the test. From direction 0 it is the resting
  // position, so the level turns once and not again during the fall.
  input->frame.acceleration = Vec3(1, 0, 0);
  step();
  ASSERT_EQ(GravityCtrl::gravityDirection, 0);
  EXPECT_FALSE(CharacterStatus::rotateLand) << "cleared by the turn";
  EXPECT_TRUE(p.getComponent<CharacterMovement>()->enabled()) << "the mover is switched back on";
  EXPECT_TRUE(p.getComponent<DeathEvent>()->enabled());
  EXPECT_TRUE(p.getComponent<Collider>()->enabled());
  EXPECT_NEAR(p.transform.eulerAngles().z, 0, 1e-3f) << "the character stays upright";

  // Falling toward the new floor: input does not steer.
  panels().moveDir = 1;
  step(3);
  EXPECT_FALSE(CharacterMovement::onGround);
  EXPECT_EQ(CharacterMovement::moveDirection.x, 0);
  // The panel's moveDir is still 1 from before the fall, so the walking speed checked below
  // returns on landing without a new press.
  step(120);
  EXPECT_TRUE(CharacterMovement::onGround);
  EXPECT_TRUE(CharacterStatus::rotateLand) << "set again by standing";
  EXPECT_FLOAT_EQ(CharacterMovement::moveDirection.x, 2.3f) << "steering is back";
}

TEST_F(GravityTest, TheGridSnapPlacesTheCharacterByTheNewDirection) {
  map();
  Object& p = place("player", Vec3(0, 0, 0));
  step();
  struct Case {
    int direction;
    float x, snapped;
  };
  // Directions 0 and 2 snap x to whole numbers, 1 and 3 to halves, and a tie goes to the lower
  // one. The rows fit ceil(x - 0.5) and ceil(x) - 0.5: 2.5 gives 2 and 2.51 gives 3, while 2.0
  // gives 1.5 and 2.01 gives 2.5.
  const Case cases[] = {{0, 2.5f, 2}, {0, 2.51f, 3}, {0, -0.5f, -1}, {2, 2.5f, 2},   {2, 2.51f, 3},
                        {1, 2.0f, 1.5f}, {1, 2.01f, 2.5f}, {3, 2.5f, 2.5f}, {3, -0.2f, -0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction << " x " << c.x);
    GravityCtrl::gravityDirection = c.direction;
    CharacterMovement::moveDirection = Vec2(1.5f, -2);
    p.transform.setPosition(Vec3(c.x, 1, 0));
    // Called directly with no frame in between, so neither falling nor walking can shift the
    // position before the check. The snap also lifts the character by 0.05.
    rotation().LocateCharacter();
    expectNear(p.transform.position(), Vec3(c.snapped, 1.05f, 0));
    EXPECT_EQ(CharacterMovement::moveDirection, Vec2(0, -2)) << "the snap stops the sideways speed";
  }
  // A character on a rope stays where the rope put it.
  CharacterStatus::onRope = true;
  // The direction is still 3 from the last case, where 2.3 would otherwise snap to 2.5 and y would
  // rise to 1.05.
  p.transform.setPosition(Vec3(2.3f, 1, 0));
  rotation().LocateCharacter();
  expectNear(p.transform.position(), Vec3(2.3f, 1, 0));
}

TEST_F(GravityTest, TheFloatingCharacterSinksAtTheSnapAndTheBossRises) {
  map();
  Object& f = place("floating_player", Vec3(0, 0, 0));
  // This boss has no BossEvent, so the snap has to place it without one. Its z of 0.7 must also
  // come back as 0.
  Object& boss = world.createObject("Boss", &map());
  boss.tag = "Boss";
  step();
  f.transform.setPosition(Vec3(2.2f, 1, 0));
  boss.transform.setPosition(Vec3(-1.2f, 3, 0.7f));
  GravityCtrl::gravityDirection = 3;
  rotation().LocateCharacter();
  expectNear(f.transform.position(), Vec3(2.5f, 0.9f, 0));
  expectNear(boss.transform.position(), Vec3(-1.5f, 3.05f, 0));
}

TEST_F(GravityTest, ATurnTurnsTheRootAndTheSceneAndSwitchesThePanelGroup) {
  map();
  MovePanelManager& m = panels();
  Object& scene = world.createObject("Background");
  scene.tag = "Scene";
  input->frame.screenTurnsWithDevice = true;  // a phone: the panels turn with the screen
  step();
  // Returns the index of the shown group, or -1 if none is shown.
  auto activeGroup = [&] {
    int active = -1;
    for (int i = 0; i < 4; ++i)
      if (m.movePanelGroups[i]->activeSelf()) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile
        // in a lambda that returns int.
        EXPECT_EQ(active, -1) << "one group at a time";
        active = i;
      }
    return active;
  };
  ASSERT_EQ(activeGroup(), 0);
  gravity().RotateToRight();
  // The panel index runs one ahead of the gravity direction, modulo 4: direction 3 goes with group
  // 0, and the right turn to direction 0 with group 1.
  EXPECT_EQ(m.direction, 1);
  EXPECT_EQ(activeGroup(), 1);
  EXPECT_NEAR(std::fmod(scene.transform.eulerAngles().z, 360.0f), 270, 1e-3f) << "the scene turns with the root";
  gravity().RotateToLeft();
  gravity().RotateToLeft();
  EXPECT_EQ(m.direction, 3) << "left from 0 wraps to 3";
  EXPECT_EQ(activeGroup(), 3);
  gravity().RotateToRight();
  EXPECT_EQ(activeGroup(), 0) << "right from 3 wraps to 0";
}

TEST_F(GravityTest, TheCameraHoldsTheWholePlayAreaAtAnyScreenShapeAndRefitsOnResize) {
  struct Case {
    int width, height;
    float halfHeight;
  };
  // Wider than 16:9 shows the 9 rows; narrower shows the 16 columns.
  const Case cases[] = {{1920, 1080, 4.5f}, {1280, 720, 4.5f}, {2400, 1080, 4.5f}, {2560, 1080, 4.5f},
                        {1500, 560, 4.5f},  {1024, 768, 6.0f}, {720, 1280, 14.222222f}};
  // One camera serves all the cases, so each case after the first checks a refit to a changed
  // screen and not just the first fit.
  Object* camera = SceneFiles::instantiatePrefab("level_camera");
  ASSERT_NE(camera, nullptr);
  for (const Case c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    input->frame.screenWidth = c.width;
    input->frame.screenHeight = c.height;
    step(2);
    const float half = camera->getComponent<Camera>()->orthographicSize;
    // The expected value is the larger of 4.5 and 8 * height / width: 1024 x 768 gives 6, and 1920
    // x 1080 stays at 4.5.
    EXPECT_FLOAT_EQ(half, c.halfHeight);
    EXPECT_GE(2 * half + 1e-4f, 9.0f) << "rows in view";
    // The float factor has to come first, since width / height alone is an integer division and
    // 1920 / 1080 would be 1. The small slack absorbs rounding in sizes such as 14.222222.
    EXPECT_GE(2 * half * c.width / c.height + 1e-3f, 16.0f) << "columns in view";
  }
}

}  // namespace
}  // namespace player_test
