// Character movement: the ground band, walking, ice, wall push, the ceiling, jump effects and
// the frames in which nothing moves; and the jelly test of the character's status.
#include "player_fixture.h"

#include "engine/anim/particle_effect.h"
#include "engine/core/time.h"

namespace player_test {
namespace {

constexpr float kFloorTop = 0.5f;  // top face of a floor row of bricks centred at y = 0
constexpr float kFall = 18.0f / 60.0f;  // speed gained in one frame of falling

class MovementTest : public PlayerFixture {
protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    // These cases change the gravity direction by hand; the tilt test must not turn it back.
    map().getComponent<GravityCtrl>()->levelRotationEnabled = false;
    panels();
  }
  static float groundDistance(Object& player) {
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(player.transform.position(), Vec3(0, -1, 0), 16, Layers::mask({"Brick"}), &hit));
    return hit.distance;
  }
};

TEST_F(MovementTest, TheCharacterComesToRestInsideTheStandingBand) {
  floor(-2.5f, 2.5f, 0);
  Object& p = place("player", Vec3(0.5f, 2.0f, 0));
  step(90);
  EXPECT_TRUE(CharacterMovement::onGround);
  EXPECT_EQ(CharacterMovement::moveDirection, Vec2(0.0f));
  const float d = groundDistance(p);
  EXPECT_GE(d, CharacterMovement::kStandMin);
  EXPECT_LE(d, CharacterMovement::kStandMax);
  EXPECT_TRUE(CharacterMovement::canRotate) << "standing still lets the level turn";

  panels().moveDir = 1;
  step();
  EXPECT_FLOAT_EQ(CharacterMovement::moveDirection.x, 2.3f);
  EXPECT_FALSE(CharacterMovement::canRotate) << "walking holds the level still";
  panels().moveDir = -1;
  step();
  EXPECT_FLOAT_EQ(CharacterMovement::moveDirection.x, -2.3f);
}

TEST_F(MovementTest, GroundCountsAsStandingOnlyWithinTheBand) {
  struct Case {
    float height;
    bool stands;
  };
  floor(-1.5f, 1.5f, 0);
  for (const Case c : {Case{0.45f, true}, Case{0.51f, true}, Case{0.44f, false}, Case{0.52f, false}}) {
    SCOPED_TRACE(c.height);
    Object& p = playerOn(0.5f, kFloorTop);
    auto* mv = p.getComponent<CharacterMovement>();
    p.transform.setPosition(Vec3(0.5f, kFloorTop + c.height, 0));
    CharacterMovement::moveDirection = Vec2(0.0f);
    mv->OnGroundJudgement();
    EXPECT_EQ(CharacterMovement::onGround, c.stands);
    world.destroy(p);
    step();
  }
  // The same through a frame: a standing character gets no fall speed.
  for (const Case c : {Case{0.51f, true}, Case{0.52f, false}}) {
    SCOPED_TRACE(c.height);
    Object& p = place("player", Vec3(0.5f, kFloorTop + c.height, 0));
    CharacterMovement::moveDirection = Vec2(0.0f);
    step();
    EXPECT_FLOAT_EQ(CharacterMovement::moveDirection.y, c.stands ? 0.0f : -kFall);
    world.destroy(p);
    step();
  }
}

TEST_F(MovementTest, AnIceSlideKeepsItsSpeedAndDirectionUntilAWallStopsIt) {
  floor(-3.5f, 5.5f, 0, "Ice");
  brick(5.5f, 1);  // a wall on the ice, its face at x = 5
  Object& p = playerOn(-2.5f, kFloorTop);
  step();
  EXPECT_TRUE(CharacterStatus::onIce);
  EXPECT_FALSE(CharacterMovement::onGround) << "ice is not ground";
  EXPECT_EQ(CharacterMovement::moveDirection.x, 0) << "no input, no slide";

  panels().moveDir = 1;
  step();
  EXPECT_FLOAT_EQ(CharacterMovement::moveDirection.x, 8);
  for (int dir : {-1, 0, -1}) {
    panels().moveDir = dir;
    step();
    EXPECT_FLOAT_EQ(CharacterMovement::moveDirection.x, 8) << "input " << dir << " cannot turn or stop a slide";
  }
  panels().moveDir = 0;  // held input would start a new slide once this one has stopped
  step(60);
  EXPECT_EQ(CharacterMovement::moveDirection, Vec2(0.0f)) << "the wall ahead stops the slide";
  EXPECT_LE(p.transform.position().x, 5 - 0.35f);
  EXPECT_GE(p.transform.position().x, 5 - CharacterMovement::kIceWallReach);
  EXPECT_TRUE(CharacterMovement::canRotate) << "at rest on ice the level may turn";
}

TEST_F(MovementTest, FallingBesideAWallPushesOffItAndTheRightWallWins) {
  struct Case {
    const char* name;
    bool left, right;
    float pushX;
  };
  // Walls 0.44 from the character, inside the foot's reach of 0.45.
  for (const Case c : {Case{"right", false, true, -2.3f}, Case{"left", true, false, 2.3f},
                       Case{"both", true, true, -2.3f}, Case{"none", false, false, 0.0f}}) {
    SCOPED_TRACE(c.name);
    Object& p = place("player", Vec3(0, 5, 0));
    ObjectRef left, right;
    if (c.left) left = brick(-0.94f, 5);
    if (c.right) right = brick(0.94f, 5);
    CharacterMovement::moveDirection = Vec2(0.0f);
    step();
    EXPECT_FLOAT_EQ(CharacterMovement::moveDirection.x, c.pushX);
    EXPECT_FLOAT_EQ(CharacterMovement::moveDirection.y, -kFall);
    for (ObjectRef o : {ObjectRef(&p), left, right})
      if (o) world.destroy(*o);
    step();
  }
}

TEST_F(MovementTest, ACeilingWithinReachTurnsAJumpIntoADrop) {
  struct Case {
    float gap;  // from the character's position to the ceiling
    float vy;
  };
  floor(-1.5f, 1.5f, 0);
  for (const Case c : {Case{0.44f, -1.5f}, Case{0.46f, 6.0f}}) {
    SCOPED_TRACE(c.gap);
    Object& p = playerOn(0.5f, kFloorTop);
    Object& ceiling = brick(0.5f, kFloorTop + kRestHeight + c.gap + 0.5f);
    step();
    // A bump takes the character off whatever carries it.
    Object& lift = world.createObject("Lift", &map());
    p.transform.setParent(&lift);
    p.getComponent<CharacterMovement>()->HitDown();
    EXPECT_EQ(p.parent() == &map(), c.vy < 0);
    panels().ClickToJump();
    step();
    EXPECT_FLOAT_EQ(CharacterMovement::moveDirection.y, c.vy);
    world.destroy(p);
    world.destroy(lift);
    world.destroy(ceiling);
    step(10);
  }
}

TEST_F(MovementTest, JumpEffectsPlayAgainOnlyAfterTwentyFrames) {
  for (int apart : {19, 20}) {
    SCOPED_TRACE(apart);
    Object& p = playerOn(0.5f, kFloorTop);
    auto* mv = p.getComponent<CharacterMovement>();
    ASSERT_TRUE(mv->dust);
    mv->dust->lifetime = 10;  // every burst stays countable
    CharacterStatus::canMove = false;
    step();
    mv->Jump();
    step(apart);
    mv->Jump();
    EXPECT_FLOAT_EQ(CharacterMovement::moveDirection.y, 6) << "the speed comes with every jump";
    const size_t bursts = mv->dust->particles().size() / static_cast<size_t>(mv->dust->count);
    EXPECT_EQ(bursts, apart < 20 ? 1u : 2u);
    world.destroy(p);
    step();
  }
}

TEST_F(MovementTest, NothingMovesWhileHeldStillOrInTheFrameAfterAGravityTurn) {
  struct Case {
    const char* name;
    void (*hold)();
  };
  const Case cases[] = {
      {"menu shown", [] { UIManager::UIShown = true; }},
      {"cannot move", [] { CharacterStatus::canMove = false; }},
      {"input suspended", [] { CharacterStatus::avoidInput = true; }},
      {"gravity turned", [] { GravityCtrl::gravityDirection = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game::resetLevelState();
    Object& p = place("player", Vec3(0.5f, 3, 0));
    step(5);  // in mid-air, falling
    const Vec3 before = p.transform.position();
    const Vec2 velocity = CharacterMovement::moveDirection;
    ASSERT_LT(velocity.y, 0);
    panels().moveDir = 1;
    c.hold();
    step();
    EXPECT_EQ(p.transform.position(), before);
    EXPECT_EQ(CharacterMovement::moveDirection, velocity);
    if (GravityCtrl::gravityDirection == 0) {
      EXPECT_FALSE(CharacterMovement::canRotate);
      step();
      EXPECT_NE(p.transform.position(), before) << "only the first frame after a turn is skipped";
    }
    panels().moveDir = 0;
    world.destroy(p);
    step();
  }
}

TEST_F(MovementTest, TheJellyTestReadsCloseGroundOnlyAndIsFalseOverFarGround) {
  Object& p = place("player", Vec3(0.5f, 10, 0));
  auto* status = p.getComponent<CharacterStatus>();
  step();
  CharacterStatus::canMove = false;  // hold it where it is
  const float y = 2;
  p.transform.setPosition(Vec3(0.5f, y, 0));
  struct Case {
    const char* tag;
    float below;  // from the character's position to the ground
    bool onJelly;
  };
  // Each case follows one that left the flag true, so far ground is seen to clear it (a fall off
  // the jelly's edge counts from the edge).
  for (const Case c : {Case{"Jelly", 0.55f, true}, Case{"Untagged", 0.56f, false}, Case{"Jelly", 0.3f, true},
                       Case{"Jelly", 0.56f, false}, Case{"Jelly", 0.3f, true}, Case{"Untagged", 0.55f, false}}) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.below));
    Object& ground = brick(0.5f, y - c.below - 0.5f, c.tag);
    status->OnJellyJudgement();
    EXPECT_EQ(CharacterStatus::onJelly, c.onJelly);
    world.destroy(ground);
    step();
    world.system<Physics>().syncTransforms();
  }
}

}  // namespace
}  // namespace player_test
