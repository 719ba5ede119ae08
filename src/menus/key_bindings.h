#pragma once
// The keys of the desktop steering actions: two keys per action, chosen
// in the options panel and kept in the settings store, one string per action under
// "Keys.<Action>" holding the key names of its two places ("left a"; "-" for an empty place).
// A key belongs to one place at most: binding it elsewhere takes it from where it was. These are
// the keyboard's keys only: the gamepad's stick and buttons have their own bindings
// (DesktopSteering), which rebinding a key leaves alone.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/input.h"
#include "player/desktop_steering.h"

namespace engine {
class Settings;
}

namespace game {

class KeyBindings {
public:
  using Action = DesktopSteering::Action;
  using Keys = std::array<std::optional<engine::Key>, 2>;
  static constexpr int kActions = static_cast<int>(Action::Count);
  static constexpr int kSlots = 2;

  /// The action's name as stored ("WalkLeft", "Jump", ...).
  static std::string_view actionName(Action action);
  /// The settings key of an action ("Keys.Jump").
  static std::string settingsKey(Action action);
  /// The keys an action starts with: Left/A, Right/D, Space/Up, Q, E, Escape.
  static Keys defaults(Action action);

  /// The keys of `action` in the shared settings store; the defaults when none are stored, and
  /// for a stored value that is not two key names (or "-").
  static Keys keysOf(Action action);
  static Keys keysOf(const engine::Settings& settings, Action action);
  /// Binds `key` (or nothing) to place `slot` (0 or 1) of `action` and stores it; the key is
  /// taken from any other place that held it.
  static void bind(Action action, int slot, std::optional<engine::Key> key);
  /// Every action back to its default keys.
  static void resetDefaults();
  /// How a key is shown in the options panel, in the player's language ("Left", "Leertaste",
  /// "A"); "-" for none.
  static std::string displayName(std::optional<engine::Key> key);
  /// `text` with each "{Action}" (an action's stored name, "{Jump}") replaced by the display
  /// name of the action's first bound key, so a hint names the keys the player chose; other
  /// braces stay as they are.
  static std::string withKeyNames(std::string_view text);
};

}  // namespace game
