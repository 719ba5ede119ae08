#pragma once
// A receiver on the in-level screen layer for authored events.
#include "engine/core/world.h"

namespace game {

class GameUI : public engine::Component {
public:
  /// Does nothing; authored events may call it.
  void ShowSucceedUI();
};

}  // namespace game
