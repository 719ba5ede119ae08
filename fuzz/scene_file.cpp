// Scene files: the input is a scene file (JSON). It is built, with the game's prefabs and every
// component type, into a fresh world with the game's progress loaded, and stepped for 30 frames.
#include "app/game_types.h"
#include "app/runner.h"
#include "engine/content/scene_file.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"
#include "fuzz/fuzz_support.h"
#include "levels/level_run.h"
#include "flow/program_state.h"

namespace {

engine::BuildList build;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet();
  fuzz::useGameContent();
  app::registerAllTypes();
  build.load(engine::Resources::contentRoot() / "build.json");
  engine::DataDir::set(fuzz::scratch());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Json scene;
  std::string error;
  if (!engine::parseJsonText(std::string(fuzz::bytes(data, size)), scene, error)) return 0;
  engine::Settings::resetShared();
  engine::Random::seed(0);
  game::resetProgramState();
  {
    engine::World world;
    engine::SceneFiles::install(build);
    app::startGame();
    engine::SceneFiles::loadJson(scene, "fuzz.json");
    for (int i = 0; i < 30; ++i) world.step();
  }
  game::resetProgramState();
  return 0;
}
