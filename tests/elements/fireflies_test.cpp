// Fireflies: the release of the swarm, the border rule of each firefly (one reversal per visit,
// the corner case included), stillness during turns, and the frame-counted flicker.
#include "elements/firefly_move.h"
#include "elements/firfly_animation.h"
#include "elements_fixture.h"
#include "engine/anim/renderers.h"
#include "engine/core/time.h"
#include "player/gravity_ctrl.h"

namespace elements_test {
namespace {

class ElementsFireflyTest : public ElementsFixture {
protected:
  /// Loads the level, puts the character into the trigger and lets the fireflies start.
  void release() {
    load("fireflies");
    placeAt(player(), Vec3(2.5f, 0.98f, 0));
    // Two frames are needed: the first fires the trigger and moves the swarm under the level, the
    // second lets the fireflies start and draw their speed and update rate.
    step(2);
  }
  /// Firefly 1 at a world position, heading `direction`, not moving and not redrawing.
  FireflyMove& fly(Vec2 position, Vec2 direction, bool canChange, float speed = 0) {
    FireflyMove& f = get<FireflyMove>("Map/Fireflies/Firefly1");
    placeAt(f.object(), Vec3(position, 0));
    f.moveDirection = direction;
    f.moveSpeed = speed;
    // The start draws a rate of 300 to 999 frames. It has to be overwritten after release(), or a
    // new draw could replace the direction under test.
    f.updateRate = 1 << 30;
    f.canChangeDir = canChange;
    return f;
  }
};

TEST_F(ElementsFireflyTest, TheTriggerPutsTheLightOutAndReleasesTheSwarmIntoTheLevel) {
  load("fireflies");
  Light* lamp = player().findChild("Lamp")->getComponent<Light>();
  EXPECT_TRUE(lamp->enabled()) << "switched on at level start";
  // The search by path finds active objects only, so null here means inactive, not absent.
  EXPECT_EQ(world.find("Fireflies/Firefly1"), nullptr) << "the swarm waits inactive";
  placeAt(player(), Vec3(2.5f, 0.98f, 0));
  step();
  EXPECT_FALSE(lamp->enabled());
  Object& swarm = at("Map/Fireflies");
  EXPECT_EQ(swarm.parent(), &at("Map"));
  EXPECT_EQ(swarm.findChild("Sparkle")->transform.position(), Vec3(0.0f));
  EXPECT_EQ(world.find("Map/FireflyTrigger"), nullptr) << "the trigger fires once";
  step();
  FireflyMove& f = get<FireflyMove>("Map/Fireflies/Firefly1");
  EXPECT_GE(f.moveSpeed, 0.5f);
  EXPECT_LE(f.moveSpeed, 2.0f);
  EXPECT_GE(f.updateRate, 300);
  EXPECT_LE(f.updateRate, 999);
}

TEST_F(ElementsFireflyTest, AtTheBordersOnlyTheFirstReversalOfAFrameCounts) {
  release();
  struct Case {
    const char* what;
    int gravity;
    Vec2 position, after;
  };
  // Each case starts with direction (1, 1) and canChangeDir set. At the upright corner (8, 5) both
  // bounds are passed, but the x test comes first and clears canChangeDir, so the y test has no
  // effect and the result is (-1, 1). In the turned corner the short side wins instead. The float
  // 7.7 is about 7.6999998, below the double bound, and therefore still counts as inside.
  const Case cases[] = {
      {"upright, out in x", 3, {8, 0}, {-1, 1}},
      {"upright, out in y", 3, {0, -4.3f}, {1, -1}},
      {"upright corner: only x reverses", 3, {8, 5}, {-1, 1}},
      {"upside down, on the x bound", 1, {-7.71f, 0}, {-1, 1}},
      {"a float 7.7 lies just inside the bound of double 7.7", 1, {7.7f, 0}, {1, 1}},
      {"turned, out across the short side: y reverses", 0, {4.3f, 0}, {1, -1}},
      {"turned, out along the long side: x reverses", 2, {0, 8}, {-1, 1}},
      {"turned corner: only the short side's test counts", 0, {5, 8}, {1, -1}},
      {"inside: nothing reverses", 3, {7.6f, 4.1f}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setGravity(c.gravity);
    FireflyMove& f = fly(c.position, Vec2(1, 1), true);
    step();
    EXPECT_EQ(f.moveDirection, c.after);
    EXPECT_EQ(f.canChangeDir, c.after == Vec2(1, 1)) << "cleared at a border, set strictly inside";
  }
}

// The first reversal at x = 8 clears canChangeDir. While it stays clear, even an outward direction
// is kept, so the position grows past 8. One frame at the origin sets the flag again, and the
// return to x = 8 then reverses the firefly a second time.
TEST_F(ElementsFireflyTest, AFireflyOutsideDoesNotReverseAgainUntilItHasBeenInside) {
  release();
  FireflyMove& f = fly(Vec2(8, 0), Vec2(1, 0), true, 1);
  step();
  EXPECT_EQ(f.moveDirection, Vec2(-1, 0));
  f.moveDirection = Vec2(1, 0);  // a new draw that leads further out
  const float x = f.transform().position().x;
  step(5);
  EXPECT_EQ(f.moveDirection, Vec2(1, 0));
  EXPECT_GT(f.transform().position().x, x) << "it drifts further out";
  placeAt(f.object(), Vec3(0.0f));
  step();
  EXPECT_TRUE(f.canChangeDir);
  placeAt(f.object(), Vec3(8, 0, 0));
  step();
  EXPECT_EQ(f.moveDirection, Vec2(-1, 0));
}

TEST_F(ElementsFireflyTest, FirefliesStandStillDuringATurn) {
  release();
  FireflyMove& f = fly(Vec2(1, 1), Vec2(1, 1), true, 2);
  GravityCtrl::isRotating = true;
  step(5);
  EXPECT_EQ(f.transform().position(), Vec3(1, 1, 0));
  GravityCtrl::isRotating = false;
  step();
  // The direction (1, 1) is not normalized: x alone gains the full speed times the frame step, 2 /
  // 60 or about 0.033.
  EXPECT_NEAR(f.transform().position().x, 1 + 2.0f / 60, 1e-5f);
}

TEST_F(ElementsFireflyTest, TheFlickerStepsEveryTenthFrameThroughFourSpritesAndHoldsWhenSlowed) {
  release();
  Object& tex = at("Map/Fireflies/Firefly1/Tex");
  FirflyAnimation& anim = *tex.getComponent<FirflyAnimation>();
  SpriteRenderer& sprite = *tex.getComponent<SpriteRenderer>();
  std::vector<std::string> shown;
  while (Time::frameCount() % 10 != 9) step();
  // The wait above ends on a frame count of 9 modulo 10, so the first step here lands on a
  // multiple of ten and 80 frames hold exactly eight of them.
  for (int i = 0; i < 80; ++i) {
    const std::string before = sprite.sprite;
    step();
    // A change between the tenth frames is recorded too, so a step at the wrong time makes more
    // than eight entries and fails the size check.
    if (sprite.sprite != before || Time::frameCount() % 10 == 0) shown.push_back(sprite.sprite);
  }
  ASSERT_EQ(shown.size(), 8u) << "one step every ten frames";
  for (size_t i = 1; i < shown.size(); ++i) {
    // The last character of the sprite name is its frame digit, and 3 must be followed by 0.
    const int a = shown[i - 1].back() - '0', b = shown[i].back() - '0';
    EXPECT_EQ(b, (a + 1) % 4) << "frames cycle 0 1 2 3";
  }
  EXPECT_EQ(anim.fps, 10);

  Time::setTimeScale(0.5f);
  const std::string held = sprite.sprite;
  // At normal speed 30 frames would bring three sprite steps; at half time scale none is expected.
  step(30);
  EXPECT_EQ(sprite.sprite, held);
  // The time scale is set through a static call, so it is put back before other code runs.
  Time::setTimeScale(1);
}

}  // namespace
}  // namespace elements_test
