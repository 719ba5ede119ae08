#pragma once
// One level's saved progress: a plain record, ninety of them in order in the save file.
#include "engine/reflect/reflect.h"

namespace game {

struct Level {
  /// 0: never completed; otherwise 1 + the most stars collected in one completion (1 to 4).
  int star = 0;
  /// Deaths in this level over all plays.
  int death = 0;
  /// True for the level entered last; the menus open on it.
  bool select = false;

  /// The fields in the order the save file writes them: star, death, select.
  void visitFields(engine::FieldVisitor& v);
  bool operator==(const Level&) const = default;
};

}  // namespace game
