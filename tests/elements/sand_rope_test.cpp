// Sand bricks, ropes and ice: who crumbles a sand brick and when, the rope that carries the
// character once it stands on it, and the ice flag cleared off the ground.
#include "elements/rope_ctrl.h"
#include "elements/sand_brick.h"
#include "elements_fixture.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace elements_test {
namespace {

// Standing on the floor against S2's left face: the capsule's side reaches into its volume.
constexpr float kBesideS2 = 1.0f - 0.08f - 0.35f;

class ElementsSandTest : public ElementsFixture {
protected:
  /// The character standing at rest at x, for the frame of its entries and leaves and the next.
  void standAt(float x) {
    placeAt(player(), Vec3(x, 0.98f, 0));
    step(2);
  }
  Object& boss() { return *world.find("Map")->findChild("Boss"); }
  bool exists(const char* name) { return world.find(std::string("Map/") + name) != nullptr; }
  SandBrick& sand(const char* name) { return get<SandBrick>(std::string("Map/") + name); }
};

TEST_F(ElementsSandTest, ASandBrickCrumblesWhenTheOneWhoStoodOnItLeaves) {
  load("sand");
  standAt(-1.5f);
  EXPECT_TRUE(sand("S1").needDestroy);
  EXPECT_EQ(sand("S1").co, "Player");
  step(10);
  EXPECT_TRUE(exists("S1")) << "it holds while stood on";
  const Vec3 where = at("Map/S1").transform.position();

  standAt(-3.5f);
  EXPECT_FALSE(exists("S1"));
  Object* dust = world.find("Map/SandCrumble");
  ASSERT_NE(dust, nullptr) << "the crumble effect takes its place under the level root";
  EXPECT_EQ(dust->transform.position(), where);

  // Touched from the side only, a brick is not stood on: leaving it changes nothing.
  placeAt(player(), Vec3(kBesideS2, 0.98f, 0));
  step(3);
  EXPECT_TRUE(sand("S2").enterTrigger);
  EXPECT_FALSE(sand("S2").needDestroy);
  standAt(-3.5f);
  EXPECT_TRUE(exists("S2"));
  EXPECT_FALSE(sand("S2").enterTrigger);
}

TEST_F(ElementsSandTest, TheBossCrumblesABrickAndTheCharacterLeavingItDoesNot) {
  load("sand");
  boss().setActive(true);
  step(3);
  ASSERT_TRUE(sand("S2").needDestroy);
  EXPECT_EQ(sand("S2").co, "Boss");

  standAt(kBesideS2);
  ASSERT_TRUE(sand("S2").enterTrigger);
  standAt(-3.5f);  // and out again
  step(3);
  EXPECT_TRUE(exists("S2")) << "the leaver's tag must be the one who stood on it last";

  placeAt(boss(), Vec3(1.5f, 6, 0));
  step(2);
  EXPECT_FALSE(exists("S2")) << "the boss leaving crumbles it";
}

TEST_F(ElementsSandTest, AGravityChangeSparesABrickOnlyWhileItIsStillStoodOn) {
  load("sand");
  standAt(-1.5f);
  ASSERT_TRUE(sand("S1").needDestroy);
  setGravity(0);
  step(5);
  EXPECT_TRUE(exists("S1"));
  EXPECT_EQ(sand("S1").gDir, 0) << "each frame stood on takes the new direction";

  // On B3 now, and still inside S1's volume with the round bottom of its capsule.
  placeAt(player(), Vec3(-0.8f, 0.98f, 0));
  step(2);
  EXPECT_TRUE(sand("S1").enterTrigger);
  EXPECT_FALSE(sand("S1").outOfTrigger);
  EXPECT_TRUE(exists("S1"));
  setGravity(1);
  step();
  EXPECT_FALSE(exists("S1")) << "the first frame nobody stands on it after a change";
}

TEST_F(ElementsSandTest, NothingCrumblesOrIsStoodOnWhileTheCharacterRidesARope) {
  load("sand");
  standAt(3.5f);
  ASSERT_TRUE(CharacterStatus::onRope);
  boss().setActive(true);
  step(5);
  EXPECT_FALSE(sand("S2").needDestroy) << "the boss's stand is not recorded";
  standAt(4.5f);
  EXPECT_FALSE(CharacterStatus::onRope);
  EXPECT_TRUE(sand("S2").needDestroy);
}

TEST_F(ElementsSandTest, ARopeEnteredInTheAirTakesTheCharacterOnceItStands) {
  load("sand");
  RopeCtrl& rope = get<RopeCtrl>("Map/Rope");
  Object& character = player();
  CharacterMovement::onGround = false;
  rope.onTriggerEnter(*character.getComponent<Collider>());
  EXPECT_FALSE(rope.onThis) << "no take in the air";
  GravityCtrl::isRotating = true;
  CharacterMovement::onGround = true;
  rope.onTriggerEnter(*character.getComponent<Collider>());
  EXPECT_FALSE(rope.onThis) << "nor during a turn";
  GravityCtrl::isRotating = false;

  placeAt(character, Vec3(3.5f, 2.5f, 0));  // falls onto the rope brick
  for (int i = 0; i < 60 && !rope.onThis; ++i) step();
  ASSERT_TRUE(rope.onThis);
  EXPECT_TRUE(CharacterMovement::onGround);
  EXPECT_TRUE(CharacterStatus::onRope);
  EXPECT_EQ(character.parent(), &rope.object());

  struct Case {
    bool holds;
    float expectedX;
  };
  for (const Case& c : {Case{true, 3.5f}, Case{false, 3.8f}}) {
    rope.onThis = c.holds;
    character.transform.setPosition(Vec3(3.8f, 1.0f, 0));
    rope.LocateChOnRope();
    EXPECT_NEAR(character.transform.position().x, c.expectedX, 1e-5f) << (c.holds ? "holding" : "not holding");
    EXPECT_NEAR(character.transform.position().y, 1.0f, 1e-5f);
  }
}

TEST_F(ElementsSandTest, IceClearsTheOnIceFlagInEveryFrameOffTheGround) {
  load("sand");
  CharacterStatus::canMove = false;  // the character's own ground test stays out of it
  struct Case {
    bool onGround, onIceAfter;
  };
  for (const Case& c : {Case{false, false}, Case{true, true}}) {
    CharacterMovement::onGround = c.onGround;
    CharacterStatus::onIce = true;
    step();
    EXPECT_EQ(CharacterStatus::onIce, c.onIceAfter) << "on ground: " << c.onGround;
  }
}

}  // namespace
}  // namespace elements_test
