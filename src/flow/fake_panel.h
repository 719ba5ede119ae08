#pragma once
// A second fade look for authored events: it only plays its own animation, loads nothing.
#include "engine/core/world.h"

namespace game {

class FakePanel : public engine::Component {
public:
  /// Plays the state "FakeBlackPanelShow" on this object's animator.
  void FakePanelShow();
};

}  // namespace game
