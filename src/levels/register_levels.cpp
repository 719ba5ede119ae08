#include "levels/register_levels.h"

#include "engine/content/scene_file.h"
#include "levels/level_builder.h"

namespace game {

void registerLevelsTypes() {
  engine::SceneFiles::registerFormat(".lvl", [](const std::filesystem::path& file, int) { return loadLevelScene(file); });
}

}  // namespace game
