#pragma once
// What the desktop front end and the game tell each other:
// - the window lost the input focus: during a level the pause menu opens (as the pause
//   button asks for it), unless a menu is already on screen;
// - the options panel asks for the full screen or a window: the front end takes the request
//   once per frame, applies it and stores the mode under kFullscreenKey in the settings.
// Everything runs on the frame thread.
#include <optional>

#include "engine/core/world.h"

namespace game {

class DesktopLink {
public:
  /// The settings key of the window mode last chosen (1 full screen, 0 a window).
  static constexpr const char* kFullscreenKey = "Fullscreen";

  /// The front end: the window has lost the input focus. The pause follows in the next frame.
  static void windowFocusLost();
  /// The options panel: switch to the full screen (true) or a window (false).
  static void requestFullscreen(bool on);
  /// The front end, once a frame: the mode asked for since the last call, if any.
  static std::optional<bool> takeFullscreenRequest();
  /// The mode shown in the options panel: the one asked for and not taken yet, else the stored one.
  static bool fullscreen();
};

/// Opens the pause menu of a level after a focus loss (made by DesktopLink::windowFocusLost).
class FocusPause : public engine::System {
public:
  static constexpr Phase kPhase = Phase::Input;
  bool pending = false;
  void step() override;
};

}  // namespace game
