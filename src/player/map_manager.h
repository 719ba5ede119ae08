#pragma once
// The level's list of map sections (a level of several sections, joined by teleporters, has one
// record per section).
#include <vector>

#include "engine/core/world.h"

namespace game {

/// One map section of a level.
struct Map {
  engine::ObjectRef _map;
  int _gravity = 3;
  bool _canRotate = false;

  void visitFields(engine::FieldVisitor& v);
};

class MapManager : public engine::Component {
public:
  std::vector<Map> maps;

  void visitFields(engine::FieldVisitor& v) override;

protected:
  /// Every section starts at gravity direction 3, as the level does.
  void start() override;
};

}  // namespace game
