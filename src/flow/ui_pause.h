#pragma once
// The pause menu's panel (one for each layout). Its background animation replays every time the
// panel opens.
#include "engine/core/world.h"

namespace game {

class UIPause : public engine::Component {
public:
  /// The background animation has been started for the current showing.
  bool changeMenu = false;

  void visitFields(engine::FieldVisitor& v) override;

  /// The Resume button: "Hide" to this panel's object (not its children), then the background
  /// back to its "Default" state.
  void ResumeButton();

protected:
  void update() override;
};

}  // namespace game
