#pragma once
// An older tap-to-pause control: a tap released on this object's own collider, or the Escape
// key, opens a copy of the pause menu and nearly stops game time; Escape closes it again.
#include "engine/core/world.h"

namespace game {

class Pause : public engine::Component {
public:
  /// The time scale while the menu is open: game time all but stops.
  static constexpr float kPausedTimeScale = 0.000001f;

  /// The pause menu's template, copied at start.
  engine::ObjectRef pauseMenu;
  /// The copy made at start.
  engine::ObjectRef pauseMenuInstance;

  void visitFields(engine::FieldVisitor& v) override;

protected:
  void start() override;
  void update() override;

private:
  /// Opens or closes the copy, with the time scale and this object's gravity control.
  void setOpen(bool open);
};

}  // namespace game
