// Lifts and floor switches: when a lift starts, which platform takes the character in which
// gravity, where a ride ends, and switch presses counted once.
#include "elements/lift_ctrl.h"
#include "elements/lift_platform.h"
#include "elements/switch_event.h"
#include "elements_fixture.h"
#include "engine/anim/renderers.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace elements_test {
namespace {

class ElementsLiftTest : public ElementsFixture {
protected:
  LiftCtrl& lift(const std::string& name) { return get<LiftCtrl>("Map/" + name); }
  LiftPlatform& platform(const std::string& lift, const char* name) {
    return get<LiftPlatform>("Map/" + lift + "/" + name);
  }
  float localY(const std::string& lift, const char* name) {
    return platform(lift, name).transform().localPosition.y;
  }
  /// The character steps into a switch's cell for one frame.
  void press(const char* name) {
    placeAt(player(), at(std::string("Map/") + name).transform.position() + Vec3(0, -0.02f, 0));
    step();
  }
};

TEST_F(ElementsLiftTest, ALiftWithoutSwitchesRunsAtOnceAndOneWithSwitchesWhenTheLastPressIsCounted) {
  load("lift");
  EXPECT_TRUE(lift("Free").isRunning);
  // load has already run one frame, so the platform stands at -0.5 + 0.0133, about -0.4867, and
  // its partner moves the same distance down.
  EXPECT_NEAR(localY("Free", "UpB"), -0.5f + 0.8f / 60, 1e-5f) << "moved in its first frame";
  EXPECT_NEAR(localY("Free", "DownB"), -0.5f - 0.8f / 60, 1e-5f);

  const float still = localY("Gated", "UpB");
  // The presses come out of order on purpose of the count: S3 and S1 give 2, and the lift waits
  // for the third whichever switch it is.
  press("S3");
  press("S1");
  step(5);
  EXPECT_FALSE(lift("Gated").isRunning);
  EXPECT_EQ(lift("Gated").switchOnNumber, 2);
  EXPECT_EQ(localY("Gated", "UpB"), still);
  press("S2");
  EXPECT_FALSE(lift("Gated").isRunning) << "the press is counted in the lift's next frame";
  step();
  EXPECT_TRUE(lift("Gated").isRunning);
  // Counting and moving happen in the same frame, so the platform is already one step of 0.8 / 60
  // above its resting height.
  EXPECT_NEAR(localY("Gated", "UpB"), still + 0.8f / 60, 1e-5f) << "and it moves in that frame";

  EXPECT_EQ(at("Map/S2").getComponent<MeshRenderer>()->material().texture, "lift_switch_on");
  EXPECT_EQ(effects(), (std::vector<std::string>{"switch", "switch", "switch"}));
  press("S1");
  EXPECT_EQ(effects().size(), 3u) << "a switch is pressed once";
  EXPECT_EQ(lift("Gated").switchOnNumber, 3);
}

TEST_F(ElementsLiftTest, ASwitchListedByTwoLiftsIsCountedByTheFirstOnly) {
  load("lift");
  press("Shared");
  // The 30 frames give the second lift ample time to count the press, so its zero shows that the
  // first lift used it up.
  step(30);
  EXPECT_TRUE(lift("First").isRunning);
  EXPECT_FALSE(lift("Second").isRunning);
  EXPECT_EQ(lift("Second").switchOnNumber, 0);
}

TEST_F(ElementsLiftTest, PlatformsTakeTheCharacterOnlyInTheMatchingGravity) {
  load("lift");
  struct Case {
    int gravity;
    bool upTakes, downTakes;
  };
  // Gravity 3 and 0 belong to the up platform, 1 and 2 to the down platform; in each direction
  // exactly one of the two takes the character.
  const Case cases[] = {{3, true, false}, {0, true, false}, {1, false, true}, {2, false, true}};
  Collider& character = *player().getComponent<Collider>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gravity " << c.gravity);
    setGravity(c.gravity);
    for (const char* name : {"UpB", "DownB"}) {
      LiftPlatform& p = platform("Free", name);
      // Leaving first clears the previous pass. Under gravity 3, UpB ends with onLift set, and
      // DownB is then expected to read it as false.
      p.TriggerExit(character);
      p.TriggerEnter(character);
      const bool takes = p.isUp ? c.upTakes : c.downTakes;
      EXPECT_EQ(p.onThis, takes) << name;
      EXPECT_EQ(CharacterStatus::onLift, takes) << name;
    }
  }
  // A lift that is not running takes nobody, and starting it later does not either.
  setGravity(3);
  // The last pass, DownB under gravity 2, left this flag set.
  CharacterStatus::onLift = false;
  platform("Gated", "UpB").TriggerEnter(character);
  EXPECT_FALSE(platform("Gated", "UpB").onThis);
  lift("Gated").isRunning = true;
  step();
  EXPECT_FALSE(platform("Gated", "UpB").onThis);
}

// The scene is loaded anew for each direction, since the first ride moves the platforms. At 0.8 /
// 60 per frame, the way from -0.5 to 0.55 takes about 79 frames and the way to -1.45 about 72,
// well within the limit of 300.
TEST_F(ElementsLiftTest, ARideUpEndsAtLocalHeight055AndARideDownAtMinus145) {
  struct Case {
    const char* platform;
    int gravity;
    float end;
  };
  for (const Case& c : {Case{"UpB", 3, 0.55f}, Case{"DownB", 1, -1.45f}}) {
    SCOPED_TRACE(c.platform);
    load("lift");
    setGravity(c.gravity);
    LiftPlatform& p = platform("Free", c.platform);
    placeAt(player(), p.transform().position() + Vec3(0, 0.1f + 0.48f, 0));  // standing on it
    step();
    ASSERT_TRUE(CharacterStatus::onLift);
    ASSERT_TRUE(p.onThis);
    int frames = 0;
    float last = localY("Free", c.platform);
    const float startY = player().transform.position().y, platformStartY = p.transform().position().y;
    while (CharacterStatus::onLift && frames < 300) {
      // Taken before the step, so after the loop it holds the height one frame before the ride
      // ended.
      last = localY("Free", c.platform);
      step();
      ++frames;
      // The step may just have ended the ride, so the parent is checked only while the character
      // is still riding.
      if (CharacterStatus::onLift) {
        EXPECT_EQ(player().parent(), &p.object()) << "carried by the platform";
      }
    }
    ASSERT_FALSE(CharacterStatus::onLift);
    const float y = localY("Free", c.platform);
    // Together with the next check this brackets the end: the frame before is short of the limit
    // and the final height is at or past it, so the ride ended in the very frame that crossed it.
    EXPECT_EQ(p.isUp ? last < c.end : last > c.end, true) << last;
    EXPECT_EQ(p.isUp ? y >= c.end : y <= c.end, true) << y;
    // The character goes along (within the band it settles in on a moving floor).
    EXPECT_NEAR(player().transform.position().y - startY, p.transform().position().y - platformStartY, 0.1f);
    EXPECT_TRUE(p.onThis) << "still in the volume: the ride is over, the platform keeps it";
  }
}

}  // namespace
}  // namespace elements_test
