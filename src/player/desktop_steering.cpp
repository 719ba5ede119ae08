#include "player/desktop_steering.h"

#include <cmath>

#include "engine/input/input_backend.h"
#include "flow/ui_manager.h"
#include "menus/key_bindings.h"
#include "player/move_panel_manager.h"
#include "player/virtual_tilt.h"

namespace game {

namespace {

using engine::InputAxis;
using engine::InputButton;
using engine::Key;
using A = DesktopSteering::Action;
using S = DesktopSteering::Binding::Source;
constexpr float kAxis = DesktopSteering::kAxisThreshold;

// The keys of each action are the player's choice (KeyBindings, kept in the settings store). The
// gamepad's stick arrives as the Horizontal axis and its A button as the backend's own Submit;
// both are bound here. (Its other buttons arrive as keys only: the shoulders as Q and E, Start
// as escape, the d-pad as the arrows.)
const DesktopSteering::Binding kBindings[] = {
    {A::WalkLeft, S::AxisBelow, static_cast<int>(InputAxis::Horizontal), kAxis},
    {A::WalkRight, S::AxisAbove, static_cast<int>(InputAxis::Horizontal), kAxis},
    {A::Jump, S::PadButton, static_cast<int>(InputButton::Submit)},
};

// The keys that the platform reports for a gamepad button beside the button itself: while the
// button is held, the key is the gamepad's and not read as the keyboard's.
struct PadKey {
  InputButton button;
  Key key;
};
constexpr PadKey kPadKeys[] = {{InputButton::Submit, Key::Space}};

bool padHeld(InputButton button) {
  engine::World* w = engine::World::exists() ? &engine::world() : nullptr;
  return w && w->system<engine::InputSystem>().lastFrame().buttons[static_cast<size_t>(button)];
}

// Whether a key is held on the keyboard, not as the report of a held gamepad button.
bool keyboardKeyHeld(Key key) {
  if (!engine::Input::getKey(key)) return false;
  for (const PadKey& p : kPadKeys)
    if (p.key == key && padHeld(p.button)) return false;
  return true;
}

bool bindingHeld(const DesktopSteering::Binding& b) {
  switch (b.source) {
    case S::Key: return keyboardKeyHeld(static_cast<Key>(b.code));
    case S::Button: return engine::Input::getButton(static_cast<InputButton>(b.code));
    case S::PadButton: return padHeld(static_cast<InputButton>(b.code));
    case S::AxisBelow: return engine::Input::getAxisRaw(static_cast<InputAxis>(b.code)) < -b.threshold;
    case S::AxisAbove: return engine::Input::getAxisRaw(static_cast<InputAxis>(b.code)) > b.threshold;
  }
  return false;
}

}  // namespace

std::span<const DesktopSteering::Binding> DesktopSteering::bindings() { return kBindings; }

bool DesktopSteering::held(Action action) {
  for (const std::optional<Key>& k : KeyBindings::keysOf(action))
    if (k && keyboardKeyHeld(*k)) return true;
  for (const Binding& b : kBindings)
    if (b.action == action && bindingHeld(b)) return true;
  return false;
}

void DesktopSteering::start() {
  // Every level starts at gravity direction 3, so the device starts upright.
  engine::world().system<VirtualTilt>().reset();
}

void DesktopSteering::update() {
  bool now[static_cast<int>(Action::Count)];
  bool pressed[static_cast<int>(Action::Count)];
  for (int i = 0; i < static_cast<int>(Action::Count); ++i) {
    now[i] = held(static_cast<Action>(i));
    pressed[i] = now[i] && !wasHeld_[i];
    wasHeld_[i] = now[i];
  }
  auto is = [&](const bool* set, Action a) { return set[static_cast<int>(a)]; };

  if (is(pressed, A::WalkLeft)) lastWalk_ = -1;
  if (is(pressed, A::WalkRight)) lastWalk_ = 1;
  const bool left = is(now, A::WalkLeft), right = is(now, A::WalkRight);
  const int walk = left && right ? lastWalk_ : left ? -1 : right ? 1 : 0;

  // A menu on screen (pause, fail, success) takes the keys: Space chooses its button, and the
  // jump and tilt keys pressed while it shows, or in the frame it went, must not jump or turn
  // the level once it is gone.
  const bool menu = UIManager::UIShown || menuShown_;
  menuShown_ = UIManager::UIShown;

  MovePanelManager* panels = MovePanelManager::Instance();
  if (panels) {
    // Written only when the keys change, so that a drag on the touch panels still steers.
    if (walk != writtenWalk_) panels->moveDir = walk;
    if (is(pressed, A::Jump) && !menu) panels->ClickToJump();
  }
  writtenWalk_ = walk;

  VirtualTilt& tilt = engine::world().system<VirtualTilt>();
  if (!menu) {
    if (is(pressed, A::TiltRight)) tilt.turn(1);
    if (is(pressed, A::TiltLeft)) tilt.turn(-1);
  }

  // While a menu is on screen its own Cancel (Escape) closes it; asking for the pause again
  // would reopen the pause menu a frame after Resume.
  if (is(pressed, A::Pause) && !UIManager::UIShown)
    if (UIManager* ui = engine::world().findObjectOfType<UIManager>()) ui->call("Click_Pause");
}

}  // namespace game
