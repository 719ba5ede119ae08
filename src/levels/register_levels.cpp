/*
 * Adds the level component types to the engine's registry and hands scene files ending in ".lvl"
 * to loadLevelScene, which needs only the path, not the index.
 */
#include "levels/register_levels.h"

#include "engine/content/scene_file.h"
#include "engine/reflect/reflect.h"
#include "levels/hint_band_fit.h"
#include "levels/level_builder.h"
#include "levels/level_info.h"

namespace game {

void registerLevelsTypes() {
  engine::Registry::instance().add<LevelInfo>("LevelInfo");
  engine::Registry::instance().add<HintBandFit>("HintBandFit");
  engine::SceneFiles::registerFormat(".lvl", [](const std::filesystem::path& file, int) { return loadLevelScene(file); });
}

}  // namespace game
