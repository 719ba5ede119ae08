// save_hammer DATA_DIR CONFIG_FILE [SEED]: loads the progress of DATA_DIR/GameData.sav under the
// save key configured in CONFIG_FILE, then raises records and rewrites the file as fast as it
// can until it is killed. It writes "ready" on its standard output once the progress is loaded,
// so that the one who kills it can aim at the saves. Counts only ever go up (a death on every save, now and then a star),
// so every file it leaves holds at least the progress of the one before.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <unistd.h>

#include "engine/core/world.h"
#include "engine/platform/crypto.h"
#include "engine/platform/data_dir.h"
#include "flow/register_flow.h"
#include "flow/save_data.h"
#include "flow/save_key.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: save_hammer DATA_DIR CONFIG_FILE [SEED]\n";
    return 2;
  }
  engine::DataDir::set(argv[1]);
  game::SaveKey::setConfigFile(argv[2]);
  game::registerFlowTypes();
  auto world = std::make_unique<engine::World>();
  game::SaveData& save = game::SaveData::ensureOne();
  if (save.levels.size() != static_cast<size_t>(game::SaveData::kLevels)) {
    std::cerr << "save_hammer: " << save.filename << " did not load 90 records\n";
    return 1;
  }
  std::cout << "ready" << std::endl;
  std::mt19937 rng(argc == 4 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : static_cast<unsigned>(::getpid()));
  std::uniform_int_distribution<int> pick(0, game::SaveData::kLevels - 1);
  for (;;) {
    game::Level& level = save.levels[pick(rng)];
    ++level.death;
    if (rng() % 8 == 0 && level.star < 4) ++level.star;
    if (!save.SaveGame()) return 1;
  }
}
