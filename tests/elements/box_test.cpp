// Pushable boxes: pushes only while the character moves toward the box, stops that end a push
// for good, slides by the box's own weight to a stop or a "PlayerBrick", and stillness during turns.
#include <cmath>

#include "elements/box_event.h"
#include "elements_fixture.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace elements_test {
namespace {

class ElementsBoxTest : public ElementsFixture {
protected:
  BoxEvent& box(const std::string& track = "Map/BoxTrack") { return get<BoxEvent>(track + "/Box"); }
  float boxX() { return box().transform().position().x; }
  /// Steps until `done` holds, at most `limit` frames; returns whether it did.
  template <class F>
  bool stepUntil(F done, int limit = 240) {
    for (int i = 0; i < limit && !done(); ++i) step();
    return done();
  }
};

constexpr float kPushStep = 1.0f / 60;  // the push speed times the frame step

TEST_F(ElementsBoxTest, ThePushMovesTheBoxOnlyInFramesInWhichTheCharacterMovesTowardIt) {
  load("box");
  walk(1);
  ASSERT_TRUE(stepUntil([&] { return box().hitBox; }));
  EXPECT_EQ(CharacterStatus::moveStatus, "PushToRight");
  EXPECT_TRUE(CharacterStatus::pushingBox);

  float x = boxX();
  step(10);
  EXPECT_NEAR(boxX() - x, 10 * kPushStep, 1e-4f);

  walk(0);
  step();  // the character stops in this frame's movement
  x = boxX();
  step(10);
  EXPECT_EQ(boxX(), x) << "a character standing in the volume does not move the box";
  EXPECT_TRUE(box().hitBox);

  walk(1);
  x = boxX();
  step(5);
  EXPECT_NEAR(boxX() - x, 5 * kPushStep, 1e-4f);
}

TEST_F(ElementsBoxTest, AStopEndsThePushUntilTheCharacterEntersAgain) {
  load("box");
  walk(1);
  ASSERT_TRUE(stepUntil([&] { return box().hitBox; }));
  ASSERT_TRUE(stepUntil([&] { return !box().hitBox; })) << "the box reached the right stop";
  const float atStop = boxX();
  EXPECT_NEAR(atStop, 1.5f, 0.03f) << "the right stop's face is at 2, its reach 0.52";
  step(10);
  EXPECT_EQ(boxX(), atStop);

  // Still inside the volume, now on the other side and moving toward the box: the push is over.
  walk(-1);
  placeAt(player(), Vec3(atStop + 0.93f, 0.98f, 0));
  step(10);
  EXPECT_EQ(boxX(), atStop);
  EXPECT_FALSE(box().hitBox);

  // Out of the volume and in again, standing still: that arms the push without the push status.
  walk(0);
  placeAt(player(), Vec3(3.5f, 0.98f, 0));
  step();
  EXPECT_FALSE(CharacterStatus::pushingBox) << "leaving the volume ends pushing";
  placeAt(player(), Vec3(atStop + 0.93f, 0.98f, 0));
  step();
  EXPECT_TRUE(box().hitBox);
  EXPECT_FALSE(CharacterStatus::pushingBox);
  EXPECT_EQ(CharacterStatus::moveStatus, "Idle") << "standing in the volume, it shows no push";

  walk(-1);
  step();
  const float x = boxX();
  step(10);
  EXPECT_NEAR(x - boxX(), 10 * kPushStep, 1e-4f) << "pushed to the left now";
}

TEST_F(ElementsBoxTest, BoxesStandStillWhileTheLevelTurns) {
  load("box");
  walk(1);
  ASSERT_TRUE(stepUntil([&] { return box().hitBox; }));
  const float x = boxX();
  box().moveDir = Vec2(1, 0);
  GravityCtrl::isRotating = true;
  box().onTriggerEnter(*player().getComponent<Collider>());
  EXPECT_FALSE(box().hitBox) << "an entry during a turn starts no push";
  box().hitBox = true;
  step(5);
  EXPECT_EQ(boxX(), x);
  EXPECT_EQ(box().moveDir, Vec2(0.0f));

  load("box_slide");
  GravityCtrl::isRotating = true;
  const float y = box("Map/Free").transform().position().y;
  step(5);
  EXPECT_EQ(box("Map/Free").transform().position().y, y) << "no slide during a turn either";
}

TEST_F(ElementsBoxTest, InSlideOrientationABoxSlidesAtItsMassUntilAStopOrAPlayerBrickIsBelow) {
  load("box_slide");
  struct Case {
    const char* track;
    float restY;  // centre height at rest, or NAN while it still slides
    bool hitTrack;
  };
  const Case cases[] = {
      {"Map/OnStop", 7.0f, true},        // 0.50 above the stop's face (within 0.52)
      {"Map/OnBrick", 7.1f, false},      // 0.60 above the brick (within 0.62)
      {"Map/Free", std::nanf(""), false},
  };
  std::vector<float> before;
  for (const Case& c : cases) before.push_back(box(c.track).transform().position().y);
  step(10);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(before[i] - box(cases[i].track).transform().position().y, 10 * 3.0f / 60, 1e-4f)
        << cases[i].track << " slides at mass 3 straight down";
  step(40);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    BoxEvent& b = box(c.track);
    const float y = b.transform().position().y;
    if (std::isnan(c.restY)) {
      EXPECT_NEAR(before[2] - y, 50 * 3.0f / 60, 1e-3f) << "nothing below stops it";
    } else {
      EXPECT_NEAR(y, c.restY, 1e-3f);
      EXPECT_EQ(b.moveDir.x, 0.0f);
    }
    EXPECT_EQ(b.hitTrack, c.hitTrack);
  }
}

TEST_F(ElementsBoxTest, ABoxRestingOnAStopWaitsForAStopAbove) {
  load("box_slide");
  step(40);
  BoxEvent& b = box("Map/OnStop");
  ASSERT_TRUE(b.hitTrack);
  GravityCtrl& gravity = get<GravityCtrl>("Map");

  // A quarter turn and back: in slide orientation again, but the stop is still below.
  gravity.RotateToRight();
  step(3);
  gravity.RotateToLeft();
  step(3);
  const Vec3 rest = b.transform().position();
  step(10);
  EXPECT_EQ(b.transform().position(), rest);
  EXPECT_TRUE(b.hitTrack);

  // A half turn puts the stop it rests on above it: it slides off toward its other stop.
  gravity.RotateToRight();
  gravity.RotateToRight();
  ASSERT_EQ(GravityCtrl::gravityDirection, 1);
  step();
  const float y = b.transform().position().y;
  step(10);
  EXPECT_FALSE(b.hitTrack);
  EXPECT_NEAR(y - b.transform().position().y, 10 * 3.0f / 60, 1e-3f);
}

}  // namespace
}  // namespace elements_test
