// Desktop steering: the key and gamepad bindings drive the touch steering, and the tilt keys
// turn the virtual device, which the level's turns and the tilt indicator read.
#include "player_fixture.h"

#include <cmath>

#include "menus/key_bindings.h"
#include "player/desktop_steering.h"
#include "player/test_rotation.h"
#include "player/virtual_tilt.h"

namespace player_test {
namespace {

class DesktopSteeringTest : public PlayerFixture {
protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    panels();
    ui = SceneFiles::instantiatePrefab("game_ui");
    ASSERT_NE(ui, nullptr);
    step();
  }
  void press(Key k) {
    input->setKey(k, true);
    step();
    input->setKey(k, false);
    step();
  }
  Object* ui = nullptr;
};

TEST_F(DesktopSteeringTest, WalkKeysSetTheWalkingDirectionWhileHeld) {
  MovePanelManager& m = panels();
  struct Case {
    std::vector<Key> held;
    int moveDir;
  };
  const Case cases[] = {{{Key::Left}, -1}, {{Key::A}, -1}, {{Key::Right}, 1}, {{Key::D}, 1},
                        {{Key::Left, Key::Right}, 1}, {{Key::D, Key::A}, -1}, {{}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.held.size() << " keys, expecting " << c.moveDir);
    input->frame.keys.reset();
    step();
    for (Key k : c.held) {  // one after the other: the one pressed last wins
      input->setKey(k, true);
      step();
    }
    EXPECT_EQ(m.moveDir, c.moveDir);
  }
  input->frame.keys.reset();
  step();
  EXPECT_EQ(m.moveDir, 0) << "released";

  // A gamepad stick or d-pad, as the Horizontal axis.
  for (const auto& [value, dir] : {std::pair{0.8f, 1}, std::pair{-0.9f, -1}, std::pair{0.3f, 0}}) {
    input->setAxis(InputAxis::Horizontal, value);
    step();
    EXPECT_EQ(m.moveDir, dir) << value;
  }
}

TEST_F(DesktopSteeringTest, KeysLeaveATouchDragAloneAndJumpKeysRequestAJump) {
  MovePanelManager& m = panels();
  m.moveDir = -1;  // a drag in progress
  step(3);
  EXPECT_EQ(m.moveDir, -1) << "no key changed, so the drag's direction stands";
  for (Key k : {Key::Space, Key::Up}) {
    m.jump = false;
    input->setKey(k, true);
    step();
    EXPECT_TRUE(m.jump) << keyName(k);
    step(10);
    EXPECT_FALSE(m.jump) << "holding the key does not repeat the jump";
    input->setKey(k, false);
    step();
  }
}

TEST_F(DesktopSteeringTest, TheGamepadsAButtonJumpsWhateverTheKeyboardsSpaceIsBoundTo) {
  // The platform reports the A button as the backend's Submit, the Space key and Remote.
  auto space = [&](bool pad, bool held) {
    input->setKey(Key::Space, held);
    input->setButton(InputButton::Submit, pad && held);
    input->setButton(InputButton::Remote, pad && held);
  };
  struct Case {
    const char* what;
    bool spaceTilts;  // Space rebound from Jump to TiltLeft
    bool pad;         // the A button, else the keyboard's Space
    bool jumps, tilts;
  };
  const Case cases[] = {
      {"pad A, default keys", false, true, true, false},
      {"keyboard Space, default keys", false, false, true, false},
      {"pad A, Space rebound", true, true, true, false},
      {"keyboard Space, Space rebound", true, false, false, true},
  };
  MovePanelManager& m = panels();
  VirtualTilt& tilt = world.system<VirtualTilt>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyBindings::resetDefaults();
    if (c.spaceTilts) KeyBindings::bind(KeyBindings::Action::TiltLeft, 0, Key::Space);
    tilt.reset();
    step();
    m.jump = false;
    space(c.pad, true);
    step();
    EXPECT_EQ(m.jump, c.jumps);
    EXPECT_EQ(tilt.targetAngle() != 0, c.tilts);
    step(3);
    space(c.pad, false);
    step(30);  // past the jump request's own time-out
  }
  KeyBindings::resetDefaults();
}

TEST_F(DesktopSteeringTest, ATiltKeyTurnsTheVirtualDeviceByAQuarterTurnOverAQuarterSecond) {
  VirtualTilt& tilt = world.system<VirtualTilt>();
  Object* phone = ui->findChild("TiltIndicator");
  ASSERT_NE(phone, nullptr);
  input->setKey(Key::E, true);
  step();
  int frames = 0;
  while (tilt.angle() != tilt.targetAngle() && frames < 60) {
    step();
    ++frames;
    EXPECT_LE(tilt.angle(), 90);
  }
  EXPECT_EQ(frames, 15) << "a quarter turn takes 0.25 s";
  EXPECT_EQ(tilt.angle(), 90);
  step(30);
  EXPECT_EQ(tilt.angle(), 90) << "a held key turns it once; it stays turned";
  EXPECT_EQ(deviceAcceleration(), Vec3(1, 0, 0));
  EXPECT_NEAR(std::fmod(phone->transform.eulerAngles().z, 360.0f), 270, 1e-3f) << "the indicator shows it turned right";

  input->setKey(Key::E, false);
  step();
  press(Key::Q);
  press(Key::Q);
  step(40);
  EXPECT_EQ(tilt.angle(), 270);
  EXPECT_EQ(deviceAcceleration(), Vec3(-1, 0, 0));
  // The platform's own reading is turned with it (a script's "tilt right", say).
  input->frame.acceleration = Vec3(1, 0, 0);
  step();
  const Vec3 a = deviceAcceleration();
  EXPECT_NEAR(a.x, 0, 1e-6f);
  EXPECT_NEAR(a.y, -1, 1e-6f);
}

TEST_F(DesktopSteeringTest, TheLevelTurnsOnceTheTurnedDeviceIsAllowedToAndALevelStartsUpright) {
  floor(-3.5f, 3.5f, -1);
  playerOn(0.5f, -0.5f);
  step(5);
  ASSERT_TRUE(CharacterMovement::canRotate);

  // Turned while walking: the level waits for the character to stand still.
  input->setKey(Key::Right, true);
  step(2);
  press(Key::E);
  step(30);
  EXPECT_EQ(GravityCtrl::gravityDirection, 3) << "no turn while walking";
  input->setKey(Key::Right, false);
  step(3);
  EXPECT_EQ(GravityCtrl::gravityDirection, 0) << "the device is still turned: the turn follows";

  // A new level: the desktop steering of its screen layer sets the device upright again.
  world.destroy(*ui);
  step();
  ASSERT_EQ(world.system<VirtualTilt>().angle(), 90);
  ui = SceneFiles::instantiatePrefab("game_ui");
  step();
  EXPECT_EQ(world.system<VirtualTilt>().angle(), 0);
}

TEST_F(DesktopSteeringTest, PressesWhileATurnIsHeldBackAskForOneQuarterAndAKeyTurnsAtOnce) {
  // A closed room, four cells wide and three high, about the turning centre.
  floor(-2.5f, 2.5f, -1);
  floor(-2.5f, 2.5f, 3);
  for (float y = 0; y < 3; ++y) {
    brick(-2.5f, y);
    brick(2.5f, y);
  }
  playerOn(0.5f, -0.5f);
  step(5);
  ASSERT_TRUE(CharacterMovement::canRotate);
  auto standStill = [&] {
    input->setKey(Key::Right, false);
    for (int i = 0; i < 60 && !CharacterMovement::canRotate; ++i) step();
    step(20);
  };

  struct Case {
    const char* what;
    std::vector<Key> presses;  // while walking
    int direction;             // once standing
  };
  const Case cases[] = {
      {"two rights pending are one", {Key::E, Key::E}, 0},
      {"three lefts pending are one", {Key::Q, Key::Q, Key::Q}, 2},
      {"a left cancels the pending right", {Key::E, Key::Q}, 3},
      {"right, left, left: one left", {Key::E, Key::Q, Key::Q}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GravityCtrl::gravityDirection = 3;
    world.system<VirtualTilt>().reset();
    input->setKey(Key::Right, true);
    step(2);
    for (Key k : c.presses) press(k);
    EXPECT_EQ(GravityCtrl::gravityDirection, 3) << "no turn while walking";
    standStill();
    EXPECT_EQ(GravityCtrl::gravityDirection, c.direction);
    // The level turns back with the other key, at once.
    if (c.direction != 3) press(c.direction == 0 ? Key::Q : Key::E);
    standStill();
    ASSERT_EQ(GravityCtrl::gravityDirection, 3);
  }

  // Standing still, a press turns the level within two frames, the right way each time.
  for (int turn = 0; turn < 4; ++turn) {
    const int before = GravityCtrl::gravityDirection;
    input->setKey(Key::E, true);
    int frames = 1;
    for (step(); GravityCtrl::gravityDirection == before && frames < 30; step()) ++frames;
    EXPECT_LE(frames, 2) << "turn " << turn;
    EXPECT_EQ(GravityCtrl::gravityDirection, (before + 1) % 4);
    input->setKey(Key::E, false);
    step(40);
  }
  EXPECT_EQ(GravityCtrl::gravityDirection, 3);
}

}  // namespace
}  // namespace player_test
