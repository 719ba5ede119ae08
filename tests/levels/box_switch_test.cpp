// A box carried along its track presses the floor switches it reaches, pushed or sliding, and
// leaves the volumes meant for the character (sky walls, lift platforms) alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "built_level.h"
#include "elements/lift_ctrl.h"
#include "elements/lift_platform.h"
#include "elements/lift_platform_trigger.h"
#include "elements/switch_event.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "levels/level_builder.h"
#include "levels/level_run.h"
#include "levels/register_levels.h"
#include "menus/singleton.h"
#include "menus/sound_manager.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace levels_test {
namespace {

namespace fs = std::filesystem;
using namespace engine;

const fs::path kData = kLevelData;

// Adds the push to the level-building fixture. The tests differ in the level text they build and
// in what moves the box: the character, a turn, or nothing.
class BoxSwitchTest : public BuiltLevelTest {
protected:
  /// Walks the character right for `frames` frames, then lets everything come to rest.
  static void pushRight(World& world, ManualInputBackend& input, int frames) {
    input.setKey(Key::Right, true);
    for (int i = 0; i < frames; ++i) world.step();
    input.setKey(Key::Right, false);
    // The pause lets the box and the character settle, so the checks that follow don't depend on
    // the frame in which the key was released.
    for (int i = 0; i < 30; ++i) world.step();
  }

};

TEST_F(BoxSwitchTest, APushedBoxPressesTheSwitchTheLiftWaitsFor) {
  World world;
  // Installed before build, which already runs the level's first frame.
  auto& input = world.system<InputSystem>().install<ManualInputBackend>();
  build(world, fileText(kData / "box_switch.lvl"), "box_switch.lvl");
  auto& sw = *world.find("Map/LiftSwitch1")->getComponent<game::SwitchEvent>();
  auto& lift = *world.find("Map/Lift1")->getComponent<game::LiftCtrl>();
  Object& box = *world.find("Map/BoxTrack1/Box");
  const float switchX = sw.transform().position().x;
  // Without a key held the box must stay off the switch; otherwise the press checked later would
  // not prove that the push caused it.
  for (int i = 0; i < 30; ++i) world.step();
  ASSERT_FALSE(sw.isOn) << "the box starts beside the switch";
  ASSERT_FALSE(lift.isRunning);

  pushRight(world, input, 240);
  // Cells are one unit wide, so a centre less than half a unit short of the switch lies within the
  // switch's cell or beyond it.
  EXPECT_GT(box.transform.position().x, switchX - 0.5f) << "the box was pushed onto the switch";
  EXPECT_TRUE(sw.isOn);
  EXPECT_TRUE(lift.isRunning);
  EXPECT_FALSE(game::CharacterStatus::avoidInput);
}

TEST_F(BoxSwitchTest, ABoxCarriedIntoASkyWallKillsNothing) {
  // The switch's cell becomes a sky wall: the box is pushed into it.
  std::string text = fileText(kData / "box_switch.lvl");
  // Five characters replace five, so the row keeps its length and the other columns stay where
  // they are. If the data file no longer holds this piece, find returns npos and replace throws.
  text.replace(text.find("#@.B_"), 5, "#@.BX");
  // The grid has lost its switch, so the lift's link to switch 1 has to go as well. The 17 is the
  // length of the text searched for.
  text.replace(text.find("lift 1 switches 1"), 17, "lift 1 switches");
  World world;
  auto& input = world.system<InputSystem>().install<ManualInputBackend>();
  build(world, text, "box_sky_wall.lvl");
  Object& box = *world.find("Map/BoxTrack1/Box");
  const float wallX = world.find("Map/SkyWall1")->transform.position().x;

  pushRight(world, input, 240);
  // Shows that the box really reached the wall; without this the checks on the character would
  // pass even if nothing had touched it.
  EXPECT_GT(box.transform.position().x, wallX - 0.5f) << "the box was pushed into the wall";
  EXPECT_FALSE(game::CharacterStatus::avoidInput) << "the character keeps its input";
  EXPECT_TRUE(game::CharacterStatus::canMove);
}

TEST_F(BoxSwitchTest, ASlidingBoxPressesTheSwitchBelowItOnlyWhenTheTurnSlidesItThere) {
  struct Case {
    bool toRight;
    bool pressed;
  };
  // The box starts in column 3 and its track spans columns 2 to 4. The switch is in column 4, so a
  // turn to the right slides the box onto it and a turn to the left takes it to column 2, where
  // there is none.
  const Case cases[] = {{true, true}, {false, false}};
  // The character is shut in a pocket of its own, so only the box can reach the switch.
  const std::string text =
      "grid\n"
      "########\n"
      "#@#....#\n"
      "###....#\n"
      "#O.B_..#\n"
      "########\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toRight ? "turned right" : "turned left");
    // SetUp runs once for the whole test, while the game's static state outlives a world, so the
    // second case has to clear what the first one left.
    game::resetProgramState();
    World world;
    world.system<InputSystem>().install<ManualInputBackend>();
    build(world, text, "box_slide.lvl");
    auto& sw = *world.find("Map/LiftSwitch1")->getComponent<game::SwitchEvent>();
    Object& box = *world.find("Map/BoxTrack1/Box");
    // Measured within the track, which turns with the level. A world position would change through
    // the turn alone and prove no slide.
    const Vec3 start = box.transform.localPosition;
    for (int i = 0; i < 10; ++i) world.step();
    ASSERT_FALSE(sw.isOn);

    auto& gravity = *world.find("Map")->getComponent<game::GravityCtrl>();
    if (c.toRight) gravity.RotateToRight();
    else gravity.RotateToLeft();
    for (int i = 0; i < 240; ++i) world.step();
    EXPECT_NE(box.transform.localPosition, start) << "the box slid along its track";
    EXPECT_EQ(sw.isOn, c.pressed);
  }
}

TEST_F(BoxSwitchTest, ABoxNeitherBoardsALiftNorEndsTheCharactersRide) {
  std::string text = fileText(kData / "box_switch.lvl");
  text.replace(text.find("lift 1 switches 1"), 17, "lift 1 switches");  // it runs at once
  World world;
  world.system<InputSystem>().install<ManualInputBackend>();
  build(world, text, "box_lift.lvl");
  // Confirms that a lift without linked switches is already moving, so the boarding checks below
  // are made on a running lift.
  ASSERT_TRUE(world.find("Map/Lift1")->getComponent<game::LiftCtrl>()->isRunning);
  auto& trigger = *world.find("Map/Lift1/UpA/Trigger")->getComponent<game::LiftPlatformTrigger>();
  // The handlers are called directly with the two colliders, so the outcome rests on how the
  // trigger tells them apart and not on whether the box could physically get to the platform.
  Collider& solid = *world.find("Map/BoxTrack1/Box/Solid")->getComponent<BoxCollider>();
  Collider& character = *world.findWithTag("Player")->getComponent<CharacterController>();

  trigger.onTriggerEnter(solid);
  EXPECT_FALSE(game::CharacterStatus::onLift) << "a box does not board";
  // The character boards after the box was turned away, so the ride can only come from this call,
  // and the box's exit below has a ride it could wrongly end.
  trigger.onTriggerEnter(character);
  ASSERT_TRUE(game::CharacterStatus::onLift);
  trigger.onTriggerExit(solid);
  EXPECT_TRUE(game::CharacterStatus::onLift) << "a box leaving the platform ends no ride";
  EXPECT_TRUE(world.find("Map/Lift1/UpA")->getComponent<game::LiftPlatform>()->onThis);
}

}  // namespace
}  // namespace levels_test
