/*
 * Exposes the section records as fields and, at start, overwrites the gravity direction loaded for
 * each with 3.
 */
#include "player/map_manager.h"

namespace game {

void Map::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "_map", _map);
  engine::field(v, "_gravity", _gravity);
  engine::field(v, "_canRotate", _canRotate);
}

void MapManager::visitFields(engine::FieldVisitor& v) { engine::field(v, "maps", maps); }

void MapManager::start() {
  for (Map& m : maps) m._gravity = 3;
}

}  // namespace game
