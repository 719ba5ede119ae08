// Touch move panels: the drag mapping of each orientation, drags and presses through the event
// system, and the short life of a jump request.
#include "player_fixture.h"

#include "engine/core/time.h"
#include "engine/core/log.h"
#include "player/move_panel.h"
#include "player/test_touch.h"

namespace player_test {
namespace {

class PanelsTest : public PlayerFixture {};

TEST_F(PanelsTest, ADragWalksBySignOfTheComponentThatTheOrientationUses) {
  MovePanelManager& m = panels();
  input->frame.screenTurnsWithDevice = true;  // a phone: the screen turns with the level
  step();
  struct Case {
    int direction;
    Vec2 drag;
    int moveDir;
  };
  const Case cases[] = {
      {0, {30, 0}, 1},  {0, {-30, 0}, -1}, {0, {0, 30}, 0},    // dx; none along it stands
      {1, {0, 30}, 1},  {1, {0, -30}, -1}, {1, {30, 0}, 0},    // dy
      {2, {30, 0}, -1}, {2, {-30, 0}, 1},  {2, {0, -30}, 0},   // dx, reversed
      {3, {0, 30}, -1}, {3, {0, -30}, 1},  {3, {-30, 0}, 0},   // dy, reversed: up walks left
      {0, {0, 0}, 0},   {3, {0, 0}, 0},                        // back where the drag began
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction << " drag (" << c.drag.x << ", " << c.drag.y << ")");
    m.direction = c.direction;
    m.moveDir = 2;  // no drag gives this: every case must set it
    m.DragToMove(c.drag);
    EXPECT_EQ(m.moveDir, c.moveDir);
  }
}

TEST_F(PanelsTest, OnAScreenThatDoesNotTurnDragsAndPanelsKeepToTheScreen) {
  MovePanelManager& m = panels();
  step();
  for (int turns = 0; turns < 4; ++turns) {
    SCOPED_TRACE(testing::Message() << turns << " right turns");
    for (const float dx : {30.0f, -30.0f}) {
      m.moveDir = 0;
      m.DragToMove({dx, 5});
      EXPECT_EQ(m.moveDir, dx > 0 ? 1 : -1) << "dragging right walks right on screen";
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.movePanelGroups[i]->activeSelf(), i == 0) << "group " << i;
    m.RotateToRight();
  }
  EXPECT_EQ(m.direction, 0);

  // A phone's sensor turns the screen with the level: the group of the orientation shows.
  input->frame.screenTurnsWithDevice = true;
  step();
  m.RotateToRight();
  EXPECT_TRUE(m.movePanelGroups[1]->activeSelf());
  EXPECT_FALSE(m.movePanelGroups[0]->activeSelf());
}

TEST_F(PanelsTest, DraggingTheMovePanelWalksAndTurnsBackPastTheStartAndEndsOnRelease) {
  MovePanelManager& m = panels();
  step();
  // The upright group: the move panel fills the left half of the screen.
  input->setFinger(0, {300, 200});
  step();
  EXPECT_EQ(m.moveDir, 0) << "a press alone does not walk";
  input->setFinger(0, {315, 200});  // the drag begins here
  step();
  input->setFinger(0, {360, 210});
  step();
  EXPECT_EQ(m.moveDir, 1);
  input->setFinger(0, {300, 210});  // back past where the drag began, without lifting
  step();
  EXPECT_EQ(m.moveDir, -1);
  input->setFinger(0, {300, 210});  // held still: the walk goes on
  step(3);
  EXPECT_EQ(m.moveDir, -1);
  input->liftFinger(0);
  step();
  EXPECT_EQ(m.moveDir, 0);
}

TEST_F(PanelsTest, AJumpPressLastsATenthOfASecondFromTheFirstOfTwoPresses) {
  MovePanelManager& m = panels();
  step();
  input->setFinger(1, {1000, 300});  // the jump panel: the right half
  step();
  ASSERT_TRUE(m.jump);
  const double pressed = Time::time();
  input->liftFinger(1);
  step(2);
  input->setFinger(1, {1000, 300});  // a second press 0.05 s after the first
  step();
  ASSERT_TRUE(m.jump);
  double cleared = -1;
  for (int i = 0; i < 12 && cleared < 0; ++i) {
    step();
    if (!m.jump) cleared = Time::time();
  }
  ASSERT_GT(cleared, 0) << "the request ends";
  EXPECT_NEAR(cleared - pressed, 0.1, 0.5 / 60) << "0.1 s after the first press, not the second";
}

TEST_F(PanelsTest, TheTouchTracerFollowsTheFingerOfALoneNewTouch) {
  Object& o = world.createObject("Tracer");
  world.beginBuild();
  o.addComponent<TestTouch>();
  world.endBuild();
  world.activateNew(o);
  LogCapture log;
  input->setFinger(7, {10, 20});
  step();
  input->setFinger(3, {30, 40});  // a second finger is not traced
  input->setFinger(7, {11, 20});
  step();
  EXPECT_EQ(o.getComponent<TestTouch>()->firstId, 7);
  EXPECT_TRUE(log.contains("touch 7 Began at (10, 20)")) << log.text();
  EXPECT_TRUE(log.contains("touch 7 Moved at (11, 20)")) << log.text();
  EXPECT_FALSE(log.contains("touch 3")) << log.text();
}

}  // namespace
}  // namespace player_test
