#include "flow/register_flow.h"

#include "engine/reflect/reflect.h"
#include "flow/save_data.h"

namespace game {

void registerFlowTypes() {
  engine::Registry& r = engine::Registry::instance();
  r.add<SaveData>("SaveData")
      .op("InitLevels", &SaveData::InitLevels)
      .op("LoadGame", &SaveData::LoadGame)
      .op("SaveGame", &SaveData::SaveGame);
}

}  // namespace game
