// The character's look follows its movement: levels built from text, played with keys, and the
// status and sheet cell that the character shows at the end of each run.
#include <cmath>
#include <functional>

#include "../levels/built_level.h"
#include "engine/anim/renderers.h"
#include "engine/input/input_backend.h"
#include "player/ani_play.h"
#include "player/character_float.h"
#include "player/character_look.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace levels_test {
namespace {

using namespace engine;
using game::AniPlay;
using game::CharacterLook;
using game::CharacterMovement;
using game::CharacterStatus;

// A closed room with a step down in the middle of its floor; the portal sits out of reach.
constexpr const char* kRoom =
    "world 2\nlevel 3\ngrid\n"
    "########\n"
    "#.....O#\n"
    "#......#\n"
    "#@.....#\n"
    "###....#\n"
    "########\n";

class CharacterLookTest : public BuiltLevelTest {
protected:
  struct Play {
    World& world;
    ManualInputBackend& input;
    Object& character;

    void step(int frames = 1) {
      for (int i = 0; i < frames; ++i) world.step();
    }
    void hold(Key key, int frames) {
      input.setKey(key, true);
      step(frames);
      input.setKey(key, false);
    }
    /// Steps until `done` holds, at most `limit` frames.
    void until(const std::function<bool()>& done, int limit = 240) {
      for (int i = 0; i < limit && !done(); ++i) step();
      ASSERT_TRUE(done()) << "not reached in " << limit << " frames";
    }
    float vy() const { return CharacterMovement::moveDirection.y; }
    /// Walks right a while, then turns to face left and stops.
    void faceLeft() {
      hold(Key::Right, 30);
      hold(Key::Left, 3);
      step(2);
    }
    /// Walks right into the box until it pushes, and goes on pushing a few frames.
    void push() {
      input.setKey(Key::Right, true);
      until([] { return CharacterStatus::pushingBox; });
      step(5);
    }
    /// Jumps and steps past the top of the jump; with `land`, on until it stands again.
    void jump(bool land) {
      hold(Key::Space, 1);
      until([&] { return vy() < 0; });
      if (land) until([] { return CharacterMovement::onGround; });
    }
  };

  /// The sheet cell that the character's picture shows: (column, row from the top, from 1).
  static std::pair<int, int> cell(Object& character) {
    Object* picture = character.findChild("Picture");
    AniPlay* a = picture ? picture->getComponent<AniPlay>() : nullptr;
    if (!a) return {-1, -1};
    const Vec2 offset = picture->getComponent<MeshRenderer>()->material().mainTextureOffset;
    return {static_cast<int>(std::lround(offset.x / a->offsetX)), a->divisionY - static_cast<int>(std::lround(offset.y / a->offsetY))};
  }
};

TEST_F(CharacterLookTest, TheLookFollowsWalkingRisingFallingLandingAndStanding) {
  struct Case {
    const char* name;
    std::string level;
    std::function<void(Play&)> play;
    const char* status;
    int row, firstColumn, lastColumn;  // where on the sheet the picture must be
  };
  const std::string header = "world 2\nlevel 3\n";
  const std::string iceRoom = header + "grid\n########\n#.....O#\n#......#\n#@.....#\n#======#\n";
  const std::string boxRoom = header + "grid\n########\n#.....O#\n#......#\n#@..B..#\n########\n";
  const std::string turnRoom = header + "grid\n######\n#O...#\n#....#\n#....#\n#@...#\n######\n";
  const std::string spikeRoom = header + "grid\n########\n#.....O#\n#......#\n#@.^...#\n########\n";
  const Case cases[] = {
      {"standing still", kRoom, [](Play& p) { p.step(40); }, "Idle", 1, 0, 7},
      {"walking right", kRoom, [](Play& p) { p.hold(Key::Right, 20); p.input.setKey(Key::Right, true); }, "WalkR", 2, 0, 7},
      {"walking left after right", kRoom,
       [](Play& p) { p.hold(Key::Right, 30); p.input.setKey(Key::Left, true); p.step(10); }, "WalkL", 3, 0, 7},
      {"rising, facing the way it last walked", kRoom,
       [](Play& p) {
         p.faceLeft();
         p.hold(Key::Space, 1);
         p.step(4);
       },
       "JumpL", 7, 0, 3},
      {"falling past the top of a jump", kRoom,
       [](Play& p) {
         p.jump(false);
         p.step(3);
       },
       "FallR", 8, 0, 2},
      {"falling off a step", kRoom,
       [](Play& p) {
         p.input.setKey(Key::Right, true);
         p.until([&] { return p.character.transform.position().x > -0.6f; });
         p.input.setKey(Key::Right, false);
         p.until([&] { return p.vy() < -1; });
       },
       "FallR", 8, 0, 2},
      {"touching ground after a fall", kRoom,
       [](Play& p) {
         p.faceLeft();
         p.jump(true);
         p.step(2);
       },
       "LandL", 8, 7, 7},
      {"standing again once the landing is over", kRoom,
       [](Play& p) {
         p.jump(true);
         p.step(CharacterLook::kLandFrames + 2);
       },
       "Idle", 1, 0, 7},
      {"sliding on ice stands upright", iceRoom,
       [](Play& p) {
         p.step(20);
         p.hold(Key::Right, 3);
         p.step(8);
         ASSERT_NE(CharacterMovement::moveDirection.x, 0.0f) << "still sliding";
       },
       "Idle", 1, 0, 7},
      {"pushing a box", boxRoom,
       [](Play& p) { p.push(); },
       "PushToRight", 4, 0, 7},
      {"walking away from the box it pushed", boxRoom,
       [](Play& p) {
         p.push();
         p.input.setKey(Key::Right, false);
         p.input.setKey(Key::Left, true);
         p.step(5);
       },
       "WalkL", 3, 0, 7},
      {"killed while walking", spikeRoom,
       [](Play& p) {
         p.input.setKey(Key::Right, true);
         p.until([&] { return !CharacterStatus::canMove; });
         p.step(2);
       },
       "Idle", 1, 0, 7},
      {"walking right on screen after a turn", turnRoom,
       [](Play& p) {
         p.step(20);
         p.hold(Key::E, 1);
         p.until([] { return game::GravityCtrl::gravityDirection != 3; });
         p.step(60);  // it drops three units to the side that is now the floor
         ASSERT_TRUE(CharacterStatus::canMove) << "the drop is not deadly";
         p.input.setKey(Key::Right, true);
         p.step(10);
       },
       "WalkR", 2, 0, 7},
      {"floating up", header + "floating yes\ngrid\n#######\n#....O#\n#.....#\n#..@..#\n#.....#\n#######\n",
       [](Play& p) { p.step(10); }, "Idle", 1, 0, 7},
      {"floating across in a wind",
       header + "floating yes\ngrid\n#######\n#.....#\n#W....#\n#..@..#\n#....O#\n#######\nlinks\nwind 1 dir right\n",
       [](Play& p) {
         p.until([&] { return p.character.getComponent<game::CharacterFloat>()->moveDirection.x > 0; });
         p.step(2);
       },
       "FallR", 8, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    auto& input = world.system<InputSystem>().install<ManualInputBackend>();
    build(world, c.level, "look.lvl");
    Object* character = world.findWithTag("Player");
    ASSERT_NE(character, nullptr);
    Play play{world, input, *character};
    c.play(play);
    play.step();  // the sheet shows what the look chose in the frame before
    EXPECT_EQ(CharacterStatus::moveStatus, c.status);
    const auto [column, row] = cell(*character);
    EXPECT_EQ(row, c.row);
    EXPECT_GE(column, c.firstColumn);
    EXPECT_LE(column, c.lastColumn);
    // The picture stands upright on screen whichever way the level has turned.
    const Vec3 up = character->findChild("Picture")->transform.rotation() * Vec3(0, 1, 0);
    EXPECT_NEAR(up.y, 1.0f, 1e-4f);
  }
}

}  // namespace
}  // namespace levels_test
