// Level files: the input is a .lvl file. It is parsed; one that passes every check is built and
// played for a second and a half of walking, jumping and turning.
#include <filesystem>

#include "app/runner.h"
#include "engine/input/input_script.h"
#include "fuzz/fuzz_support.h"
#include "levels/level_file.h"
#include "harness/solution_run.h"
#include "levels/level_run.h"

namespace {

constexpr const char* kPlay = "hold right 40\nwait 10\nkey space\nwait 10\ntilt right\nwait 30\ntilt left\nwait 40\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet();
  fuzz::useGameContent();
  app::registerAllTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::bytes(data, size);
  const game::LevelParse parsed = game::parseLevel(text, "fuzz.lvl");
  if (!parsed.ok()) return 0;
  const std::filesystem::path file = fuzz::scratch() / "fuzz.lvl";
  fuzz::writeFile(file, text);
  game::replayOnLevel(file, engine::InputScript::parse(kPlay, "play"), fuzz::scratch() / "data");
  return 0;
}
