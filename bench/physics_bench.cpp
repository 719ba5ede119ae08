// Physics cost of one frame in a level-sized world: 400 boxes and 8 trigger volumes; per frame
// 20 ray casts 8 units long, 4 character moves (capsule sweeps) and the physics step (transforms,
// trigger pairs and their events).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/physics/physics.h"

namespace {

using namespace engine;

// Builds a walled level of box colliders once, then times frames in which character controllers
// move, rays start from where they ended up, and the physics system steps. Each trigger volume
// carries a Counter that adds enter, stay and exit events into one number, summed after the loop.
class Counter : public Component, public TriggerHandler {
public:
  int events = 0;
  void onTriggerEnter(Collider&) override { ++events; }
  void onTriggerStay(Collider&) override { ++events; }
  void onTriggerExit(Collider&) override { ++events; }
};

BoxCollider& addBox(World& world, Object* parent, Vec3 position, Vec3 size, bool trigger) {
  Object& o = world.createObject(trigger ? "Trigger" : "Brick", parent);
  o.transform.localPosition = position;
  world.beginBuild();
  auto* b = o.addComponent<BoxCollider>();
  b->size = size;
  b->isTrigger = trigger;
  if (trigger) o.addComponent<Counter>();
  world.endBuild();
  world.activateNew(o);
  return *b;
}

void BM_PhysicsFrame400Boxes(benchmark::State& state) {
  registerPhysicsTypes();
  Registry::instance().add<Counter>("BenchTriggerCounter");
  World world;
  Object& map = world.createObject("Map");
  // A 40 x 40 level: a floor and two walls of unit bricks, and ledges inside.
  int boxes = 0;
  for (int x = 0; x < 40; ++x, ++boxes) addBox(world, &map, {float(x), -0.5f, 0}, {1, 1, 1}, false);
  for (int y = 0; y < 40; ++y, boxes += 2) {
    addBox(world, &map, {-1, float(y), 0}, {1, 1, 1}, false);
    addBox(world, &map, {40, float(y), 0}, {1, 1, 1}, false);
  }
  // Floor and walls have used 120 boxes, so 280 remain: 35 to a row, in rows 3, 7 and so on up to
  // 31. As 7 and 38 share no factor, no column repeats within a row: i = 5 gives column 36, i = 6
  // gives column 5.
  for (int i = 0; boxes < 400; ++i, ++boxes) {
    const int row = 3 + (i / 35) * 4, col = (i * 7) % 38 + 1;
    addBox(world, &map, {float(col), float(row), 0}, {1, 1, 1}, false);
  }
  for (int i = 0; i < 8; ++i) addBox(world, &map, {4.0f + 4.5f * i, 1.0f, 0}, {1.5f, 2, 1}, true);

  std::vector<CharacterController*> walkers;
  for (int i = 0; i < 4; ++i) {
    Object& o = world.createObject("Walker", &map);
    o.transform.localPosition = {3.0f + 9.0f * i, 0.6f, 0};
    world.beginBuild();
    auto* cc = o.addComponent<CharacterController>();
    cc->radius = 0.4f;
    cc->height = 0.9f;
    cc->skinWidth = 0.03f;
    world.endBuild();
    world.activateNew(o);
    walkers.push_back(cc);
  }
  Physics& physics = world.system<Physics>();
  // The loop moves and casts before it steps, so this untimed step lets the first measured frame
  // start from a world already stepped once.
  physics.step();

  int frame = 0;
  int hits = 0;
  for (auto _ : state) {
    ++frame;
    for (int i = 0; i < 4; ++i) {
      // Walk back and forth under gravity, jumping now and then.
      const float dir = ((frame / 120 + i) % 2) ? 1.0f : -1.0f;
      // Rises for 10 frames in 90, one unit in all, and pushes down otherwise. The 17 * i staggers
      // the jumps: walker 0 starts one at frame 90, walker 1 at frame 73.
      const float up = (frame + 17 * i) % 90 < 10 ? 0.1f : -0.3f;
      walkers[i]->Move({dir * 2.3f / 60, up, 0});
    }
    for (int r = 0; r < 20; ++r) {
      const Vec3 from = walkers[r % 4]->transform().position();
      // A tenth of pi per ray, so the 20 rays go once round the circle; each walker casts five, 72
      // degrees apart.
      const float a = 0.314159f * r;
      RaycastHit hit;
      hits += physics.raycast(from, {std::cos(a), std::sin(a), 0}, 8.0f, Layers::kDefaultRaycast, &hit);
    }
    physics.step();
  }
  int events = 0;
  for (Counter* c : world.findObjectsOfType<Counter>()) events += c->events;
  state.counters["colliders"] = physics.colliderCount();
  state.counters["ray hits/frame"] = double(hits) / frame;
  state.counters["trigger events/frame"] = double(events) / frame;
}
BENCHMARK(BM_PhysicsFrame400Boxes)->Unit(benchmark::kMicrosecond);

}  // namespace
