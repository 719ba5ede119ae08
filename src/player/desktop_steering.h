#pragma once
// Keyboard and gamepad play on a desktop. The camera does not turn there, so world x is screen x:
// walking sets the touch steering's `moveDir` while held and clears it on release (as a drag and
// its end do), jumping asks MovePanelManager::ClickToJump, and the tilt keys turn the virtual
// device (virtual_tilt.h) a quarter turn per press, which the gravity controller then reads as
// the device acceleration. The virtual device is upright again when a level starts.
//
// All bindings are one table (kBindings in the .cpp): the player's keys (KeyBindings) beside the
// gamepad's own bindings. The platform reports a gamepad's A button as the backend's Submit
// button and as the Space key; the A button has its own binding (Jump), and its Space is not
// read as the keyboard's, so rebinding Space leaves the gamepad's jump alone. Its stick arrives
// as the Horizontal axis.
#include <span>

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace game {

class DesktopSteering : public engine::Component {
public:
  enum class Action { WalkLeft, WalkRight, Jump, TiltLeft, TiltRight, Pause, Count };

  /// Where an action's input comes from.
  struct Binding {
    // PadButton: a named button that the backend holds itself (a gamepad's), not one that a key
    // holds (Submit is held by Space and Return too).
    enum class Source { Key, Button, PadButton, AxisBelow, AxisAbove };
    Action action;
    Source source;
    int code;              // the Key, InputButton or InputAxis
    float threshold = 0;   // axes: the raw value must pass it (below -threshold or above it)
  };

  /// An analog axis past this much counts as held.
  static constexpr float kAxisThreshold = 0.5f;

  /// The fixed bindings beside the player's keys: the gamepad's stick and A button.
  static std::span<const Binding> bindings();
  /// Whether one of the action's keys (KeyBindings) or a fixed binding is held this frame. A key
  /// that a held gamepad button reports (Space while its A is held) does not count as a key.
  static bool held(Action action);

protected:
  void start() override;
  void update() override;

private:
  bool wasHeld_[static_cast<int>(Action::Count)] = {};
  int lastWalk_ = 0;      // the walking side pressed last, for both held at once
  int writtenWalk_ = 0;   // what this component last wrote into moveDir
  bool menuShown_ = false;  // a menu was on screen last frame
};

}  // namespace game
