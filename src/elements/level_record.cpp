#include "elements/level_record.h"

#include <string>

#include "engine/core/log.h"
#include "flow/editor_play.h"
#include "flow/io_helper.h"

namespace game {

Level* currentLevelRecord(SaveData* save, std::string_view who) {
  // A level played from the editor keeps its numbers apart from the player's progress.
  if (EditorPlay* play = EditorPlay::active()) return &play->record;
  if (!save) return nullptr;
  const int scene = engine::world().activeSceneBuildIndex();
  const int record = layout::recordOfScene(scene);
  if (record < 0 || record >= static_cast<int>(save->levels.size())) {
    // Outside the levels there is no record to change; indexing by the build index would write
    // past the list.
    engine::Log::warning(std::string(who) + " in scene " + std::to_string(scene) +
                         ", which is not a level: no save record changes");
    return nullptr;
  }
  return &save->levels[record];
}

void writeSaveFile(const SaveData& save) {
  if (EditorPlay::active()) return;
  IOHelper::SetData(save.filename, save.levels);
}

}  // namespace game
