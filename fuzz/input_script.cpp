// Input scripts: the input is a script. It is parsed and its first 600 frames are played into a
// world's input state, as the headless runner plays it.
#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/input/input_script.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::InputScript script = engine::InputScript::parse(fuzz::bytes(data, size), "fuzz.txt");
  const int64_t frames = std::min<int64_t>(script.endFrame(), 600);
  engine::World world;
  world.system<engine::InputSystem>().install<engine::ScriptedInputBackend>(std::move(script));
  for (int64_t i = 0; i < frames; ++i) world.step();
  return 0;
}
