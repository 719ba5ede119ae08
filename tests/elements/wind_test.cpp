// Wind bricks and switches: the pull to the brick's height counted in frames, the sideways
// stream, the orientation in which a brick blows, and switches that toggle once per entry.
#include "elements/wind_brick.h"
#include "elements/wind_switch.h"
#include "elements/wind_switch_manager.h"
#include "elements_fixture.h"
#include "engine/anim/renderers.h"
#include "player/character_float.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace elements_test {
namespace {

// Lets the character float into the streams of wind bricks and follows its height, velocity and
// flags frame by frame. A brick's stream is its BoxCollider: inside it the character is first
// pulled from pos1 to pos2, the brick's height, and then carried sideways through
// CharacterFloat::moveDirection. Whether the stream is on depends on the brick's rotation,
// GravityCtrl::gravityDirection and the state of its switch group. Much of this state is static,
// so each test loads the scene before it reads or sets anything.
class ElementsWindTest : public ElementsFixture {
protected:
  // Returns a reference, so a test can also set the velocity before it calls the brick.
  Vec2& velocity() { return player().getComponent<CharacterFloat>()->moveDirection; }
  WindBrick& brick(const char* name = "WindA") { return get<WindBrick>(std::string("Map/") + name); }
  bool streamOn(const char* name) { return at(std::string("Map/") + name).getComponent<BoxCollider>()->enabled(); }
  // True only when both the wind's mesh and its Gust child are on.
  bool windShown(const char* name) {
    Object* wind = at(std::string("Map/") + name).findChild("Wind");
    return wind->getComponent<MeshRenderer>()->enabled() && wind->findChild("Gust")->activeSelf();
  }
  std::string brickLook(const char* name) {
    return at(std::string("Map/") + name).findChild("Brick")->getComponent<MeshRenderer>()->material().texture;
  }
  /// Rises into the stream of WindA until the pull has taken its heights.
  void enterStream() {
    // The limit of 120 frames turns a stream that is never reached into a failed assertion instead
    // of an endless loop.
    for (int i = 0; i < 120 && !brick().firstChangePos; ++i) step();
    ASSERT_TRUE(brick().firstChangePos);
  }
};

TEST_F(ElementsWindTest, TheStreamPullsToTheBricksHeightOverTwentyFramesThenBlowsSideways) {
  load("wind");
  EXPECT_EQ(velocity().x, 0.0f);
  enterStream();
  EXPECT_TRUE(CharacterStatus::inWind);
  const float from = brick().pos1, to = brick().pos2;
  EXPECT_EQ(to, 3.0f);
  const float x = player().transform.position().x;
  // Each frame covers 0.05 of the distance, starting with none at k = 0 and arriving at k = 20.
  // From a height of 2, for instance, frame 5 expects 2 + 1 * 0.25 = 2.25.
  for (int k = 0; k <= 20; ++k) {
    step();
    EXPECT_NEAR(player().transform.position().y, from + (to - from) * std::min(0.05f * k, 1.0f), 1e-5f) << "frame " << k;
    EXPECT_EQ(player().transform.position().x, x) << "no sideways drift during the pull";
  }
  // The sideways speed is set only in the step after the pull has arrived, so x0 is read after
  // this one. Six more frames at 1.8 units per second then give 0.18.
  step();
  EXPECT_EQ(velocity(), Vec2(1.8f, 0)) << "right of the brick: carried toward +x";
  const float x0 = player().transform.position().x;
  step(6);
  EXPECT_NEAR(player().transform.position().x - x0, 6 * 1.8f / 60, 1e-4f);
  EXPECT_NEAR(player().transform.position().y, 3.0f, 1e-5f);
}

TEST_F(ElementsWindTest, AtTheBricksOwnXTheCharacterKeepsItsVelocity) {
  load("wind");
  struct Case {
    float dx;
    Vec2 before, after;
  };
  // The sign of dx picks the direction, and the vertical speed of 2 is cleared along with the old
  // sideways one. At dx = 0 neither side applies and both parts stay.
  const Case cases[] = {
      {+1.0f, {0.3f, 2.0f}, {1.8f, 0}},
      {-1.0f, {0.3f, 2.0f}, {-1.8f, 0}},
      {0.0f, {0.3f, 2.0f}, {0.3f, 2.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    placeAt(player(), brick().transform().position() + Vec3(c.dx, 0, 0));
    velocity() = c.before;
    // Called directly, so no frame can move the character or change its velocity between the setup
    // and the check.
    brick().SetPlayerFloat();
    EXPECT_EQ(velocity(), c.after);
  }
}

TEST_F(ElementsWindTest, ABrickBlowsOnlyInItsOrientationAndATurnDropsTheCharacterOutOfIt) {
  load("wind");
  struct Case {
    float degrees;  // the brick's own rotation about z
    int gravity;
    bool on;
  };
  // The wind is on when gravity equals (degrees / 90 + 3) % 4: 90 degrees gives 4 % 4 = 0 and 270
  // gives 6 % 4 = 2. Each rotation also has a case with a gravity that does not match.
  const Case cases[] = {{0, 3, true}, {180, 1, true}, {0, 0, false}, {180, 2, false},
                        {90, 0, true}, {270, 2, true}, {90, 3, false}, {270, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees, gravity " << c.gravity);
    WindBrick& b = brick();
    b.transform().setLocalEulerAngles(Vec3(0, 0, c.degrees));
    // The collider starts in the opposite state, so a call that left it untouched would fail.
    b.getComponent<BoxCollider>()->setEnabled(!c.on);
    GravityCtrl::gravityDirection = c.gravity;
    b.DealWithColliderWithDirection();
    EXPECT_EQ(streamOn("WindA"), c.on);
    EXPECT_EQ(b.gDir, c.gravity);
  }
  // A wind that is off stays off in its blowing orientation.
  GravityCtrl::gravityDirection = 3;
  brick("WindB").DealWithColliderWithDirection();
  EXPECT_FALSE(streamOn("WindB"));

  // A fresh load undoes the rotation, collider and gravity changes made above.
  load("wind");
  enterStream();
  get<GravityCtrl>("Map").RotateToRight();
  step();
  EXPECT_FALSE(streamOn("WindA"));
  EXPECT_FALSE(brick().inThisWind);
  EXPECT_FALSE(CharacterStatus::inWind) << "dropped without a leave";
  // The first step after the turn switches the stream off and clears the flags; the sideways speed
  // is checked after one more.
  step();
  EXPECT_EQ(velocity().x, 0.0f) << "outside every stream no sideways speed survives";
  EXPECT_EQ(brick().adjustSpeed, 0.0f);
}

TEST_F(ElementsWindTest, ASwitchTogglesItsGroupOncePerEntry) {
  load("wind");
  EXPECT_TRUE(streamOn("WindA"));
  EXPECT_TRUE(windShown("WindA"));
  EXPECT_EQ(brickLook("WindA"), "brick_a_on");
  EXPECT_FALSE(streamOn("WindB")) << "group B starts off";
  EXPECT_FALSE(windShown("WindB"));
  EXPECT_EQ(brickLook("WindB"), "brick_b_off");

  Object& sw = at("Map/SwitchA");
  const Vec3 inside = sw.transform.position();
  // Reads the material anew on each call, since the switch changes its texture between the checks.
  auto look = [&] { return sw.getComponent<MeshRenderer>()->material().texture; };
  EXPECT_EQ(look(), "switch_a_on");
  placeAt(player(), inside);
  step();
  EXPECT_FALSE(get<WindSwitchManager>("Map/FloatingPlayer").switchAOn);
  EXPECT_FALSE(streamOn("WindA"));
  EXPECT_FALSE(windShown("WindA"));
  EXPECT_EQ(brickLook("WindA"), "brick_a_off");
  EXPECT_EQ(look(), "switch_a_off");
  EXPECT_FALSE(streamOn("WindB")) << "the other group is left alone";
  size_t sounds = 0;
  for (const auto& v : audio->voices()) sounds += v.sourcePath == "Map/SwitchA" && v.clip == "switch";
  EXPECT_EQ(sounds, 1u) << "the switch plays its own source";

  // Placing the character where it already stands causes no leave, so these frames must not toggle
  // the group again.
  for (int i = 0; i < 5; ++i) {
    placeAt(player(), inside);
    step();
  }
  // Calling the handler directly shows that the switch itself ignores a repeated entry, whatever
  // the collision step reports.
  sw.getComponent<WindSwitch>()->onTriggerEnter(*player().getComponent<Collider>());
  EXPECT_FALSE(get<WindSwitchManager>("Map/FloatingPlayer").switchAOn) << "no second toggle without a leave";

  // Three units down is outside the switch, and this leave lets the next entry toggle group A back
  // on.
  placeAt(player(), inside + Vec3(0, -3, 0));
  step();
  placeAt(player(), inside);
  step();
  EXPECT_TRUE(get<WindSwitchManager>("Map/FloatingPlayer").switchAOn);
  EXPECT_TRUE(streamOn("WindA"));
  EXPECT_EQ(look(), "switch_a_on");
}

}  // namespace
}  // namespace elements_test
