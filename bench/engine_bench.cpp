// Engine overhead of one frame: 1,000 objects with two trivial components each.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace {

// Builds one world of objects that each carry a Spinner and a Counter, then times World::step()
// alone. The updates do next to nothing, so the figure is mostly the engine's cost of reaching
// them.
class Spinner : public engine::Component {
public:
  float angle = 0;

protected:
  void update() override { angle += engine::Time::deltaTime(); }
};

class Counter : public engine::Component {
public:
  int frames = 0;

protected:
  void update() override { ++frames; }
};

void BM_EngineFrame1000Objects(benchmark::State& state) {
  engine::Registry::instance().add<Spinner>("BenchSpinner");
  engine::Registry::instance().add<Counter>("BenchCounter");
  engine::World world;
  for (int i = 0; i < 1000; ++i) {
    engine::Object& o = world.createObject("Object" + std::to_string(i));
    o.addComponent<Spinner>();
    o.addComponent<Counter>();
  }
  // Untimed, so that whatever a first frame does once for new objects stays out of the
  // measurement.
  world.step();
  for (auto _ : state) world.step();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineFrame1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
