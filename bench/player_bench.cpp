// The player's frame: a character in a 16 x 9 level of bricks, walking back and forth and
// jumping, with the level root's gravity and rotation components, the character's status,
// movement and fall check, and the engine's frame around them (physics step included).
#include <benchmark/benchmark.h>

#include "app/runner.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/layers.h"
#include "engine/input/input_backend.h"
#include "engine/physics/physics.h"
#include "player/character_status.h"
#include "player/move_panel_manager.h"

namespace {

using namespace engine;

void brick(World& world, Object& map, float x, float y) {
  Object& o = world.createObject("Brick", &map);
  o.layer = Layers::fromName("Brick");
  o.transform.localPosition = Vec3(x, y, 0);
  world.beginBuild();
  o.addComponent<BoxCollider>();
  world.endBuild();
  world.activateNew(o);
}

void BM_PlayerFrame16x9Level(benchmark::State& state) {
  app::registerAllTypes();
  Resources::setContentRoot(QT_CONTENT_DIR);
  World world;
  world.system<InputSystem>().install<ManualInputBackend>();
  Object& map = *SceneFiles::instantiatePrefab("level_root");
  // The border of a 16 x 9 level and two platforms inside it.
  for (int i = 0; i < 16; ++i) {
    brick(world, map, -7.5f + i, -4);
    brick(world, map, -7.5f + i, 4);
  }
  for (int j = -3; j <= 3; ++j) {
    brick(world, map, -7.5f, static_cast<float>(j));
    brick(world, map, 7.5f, static_cast<float>(j));
  }
  for (float x : {-4.5f, -3.5f, -2.5f, 2.5f, 3.5f, 4.5f}) brick(world, map, x, -1);
  SceneFiles::instantiatePrefab("player", &map)->transform.setPosition(Vec3(0.5f, -3.02f, 0));
  auto& panels = *SceneFiles::instantiatePrefab("move_panels")->getComponent<game::MovePanelManager>();
  world.step();

  int64_t frame = 0;
  for (auto _ : state) {
    // Walk right and left across the floor, jumping now and then.
    panels.moveDir = (frame / 150) % 2 == 0 ? 1 : -1;
    if (frame % 45 == 0) panels.ClickToJump();
    world.step();
    ++frame;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["alive"] = game::CharacterStatus::canMove ? 1 : 0;
}
BENCHMARK(BM_PlayerFrame16x9Level)->Unit(benchmark::kMicrosecond);

}  // namespace
