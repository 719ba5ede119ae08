// A scripted run through a small level, headless: walk, jump onto a step, tilt right, fall to
// the new floor, tilt back. The state dumps on the new floor and at the end hold the expected
// positions and orientation.
#include "player_fixture.h"

#include "engine/content/state_dump.h"
#include "engine/input/input_script.h"

namespace player_test {
namespace {

constexpr int kOnNewFloorFrame = 250;  // after the right turn and the fall, before the tilt back

const Json* dumped(const Json& dump, const std::string& path) {
  for (const Json& o : dump)
    if (o["path"] == path) return &o;
  return nullptr;
}

Vec3 vec(const Json& j) { return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>()); }

/// Checks that the dumped character stands `x` across, in the standing band above `floorTop`,
/// and that the level root stands at `rootAngle` degrees.
void expectStanding(const Json& dump, float x, float floorTop, float rootAngle) {
  const Json* player = dumped(dump, "Map/Player");
  const Json* map = dumped(dump, "Map");
  ASSERT_TRUE(player && map);
  const Vec3 p = vec((*player)["position"]);
  EXPECT_NEAR(p.x, x, 1e-3f);
  EXPECT_GE(p.y - floorTop, CharacterMovement::kStandMin);
  EXPECT_LE(p.y - floorTop, CharacterMovement::kStandMax);
  EXPECT_NEAR(p.z, 0, 1e-4f);
  const float angle = vec((*map)["euler"]).z;
  EXPECT_NEAR(std::fmod(angle + 1, 360.0f) - 1, rootAngle, 1e-2f);
}

class ScriptedRunTest : public PlayerFixture {};

TEST_F(ScriptedRunTest, WalkJumpOntoAStepTiltRightAndBack) {
  InputScript script = InputScript::load(std::string(QT_TEST_DATA_DIR) + "/player/step_run.txt");
  ASSERT_TRUE(script.ok());
  auto& backend = world.system<InputSystem>().install<ScriptedInputBackend>(std::move(script));
  ASSERT_TRUE(SceneFiles::loadFile(std::string(QT_TEST_DATA_DIR) + "/player/step_level.json"));
  ASSERT_NE(world.find("Map/Player"), nullptr);

  float highest = -10;
  int frame = 0;
  while (!backend.ended()) {
    step();
    ++frame;
    highest = std::max(highest, world.find("Map/Player")->transform.position().y);
    if (frame == kOnNewFloorFrame) {
      SCOPED_TRACE("on the new floor");
      EXPECT_EQ(GravityCtrl::gravityDirection, 0);
      // The right wall (level x 5.5) is the floor now, its top 5 units below the root.
      expectStanding(dumpWorld(), -2, -5, 270);
    }
  }
  EXPECT_GT(highest, -2.0f - 0.1f) << "the character got onto the step (top at -2.5)";
  SCOPED_TRACE("at the end");
  EXPECT_EQ(GravityCtrl::gravityDirection, 3);
  EXPECT_FALSE(DeathEvent::deadDead) << "no fall was deadly";
  // Back upright: beside the wall on the old floor (top at -3.5), snapped to its column.
  expectStanding(dumpWorld(), 4.5f, -3.5f, 0);
}

}  // namespace
}  // namespace player_test
