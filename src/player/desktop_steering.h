#pragma once
// Keyboard and gamepad play on a desktop. The camera does not turn there, so world x is screen x:
// walking sets the touch steering's `moveDir` while held and clears it on release (as a drag and
// its end do), jumping asks MovePanelManager::ClickToJump, and the tilt keys turn the virtual
// device (virtual_tilt.h) a quarter turn per press, which the gravity controller then reads as
// the device acceleration. The virtual device is upright again when a level starts.
//
// All bindings are one table (kBindings in the .cpp). Gamepads are read as the platform reports
// them: their buttons as keys, their stick as the Horizontal axis.
#include <span>

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace game {

class DesktopSteering : public engine::Component {
public:
  enum class Action { WalkLeft, WalkRight, Jump, TiltLeft, TiltRight, Pause, Count };

  /// Where an action's input comes from.
  struct Binding {
    enum class Source { Key, Button, AxisBelow, AxisAbove };
    Action action;
    Source source;
    int code;              // the Key, InputButton or InputAxis
    float threshold = 0;   // axes: the raw value must pass it (below -threshold or above it)
  };

  /// An analog axis past this much counts as held.
  static constexpr float kAxisThreshold = 0.5f;

  /// The fixed bindings beside the player's keys: the gamepad stick.
  static std::span<const Binding> bindings();
  /// Whether one of the action's keys (KeyBindings) or a fixed binding is held this frame.
  static bool held(Action action);

protected:
  void start() override;
  void update() override;

private:
  bool wasHeld_[static_cast<int>(Action::Count)] = {};
  int lastWalk_ = 0;      // the walking side pressed last, for both held at once
  int writtenWalk_ = 0;   // what this component last wrote into moveDir
};

}  // namespace game
