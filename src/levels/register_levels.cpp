/*
 * Ties the `.lvl` extension to loadLevelScene; the lambda only fits it to the expected callback,
 * dropping the int argument.
 */
#include "levels/register_levels.h"

#include "engine/content/scene_file.h"
#include "engine/reflect/reflect.h"
#include "levels/level_builder.h"
#include "levels/level_info.h"

namespace game {

void registerLevelsTypes() {
  engine::Registry::instance().add<LevelInfo>("LevelInfo");
  engine::SceneFiles::registerFormat(".lvl", [](const std::filesystem::path& file, int) { return loadLevelScene(file); });
}

}  // namespace game
