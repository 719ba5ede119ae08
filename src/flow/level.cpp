/*
 * Hands the record's fields to a visitor under their saved names.
 */
#include "flow/level.h"

namespace game {

void Level::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "star", star);
  engine::field(v, "death", death);
  engine::field(v, "select", select);
}

}  // namespace game
