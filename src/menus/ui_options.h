#pragma once
// The options panel (tagged "UIOptions"), reached from the main menu and
// from the pause menu by an OptionsOpener: the effects and music volumes (through
// Data.VolumeEffect and Data.VolumeMusic, applied at once), the full screen, and the keys of
// the steering actions, two per action, kept in the settings store. A key place is rebound by
// pressing it, then the new key: Escape cancels, Backspace or Delete empties the place.
//
// From the main menu the panels hand over by the panel cross-fade; from the pause menu the
// options panel fades in over the pause menu, which stays on screen (and so keeps the level
// held) but takes no input until the options panel has faded out again.
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {
class Text;
}

namespace game {

class UIOptions : public engine::Component {
public:
  /// Volume change per press of a volume button (volumes run from 0 to 1).
  static constexpr float kVolumeStep = 0.1f;

  engine::Ref<engine::Text> effectValue;
  engine::Ref<engine::Text> musicValue;
  /// The full-screen state; it carries a Localization whose id follows the state.
  engine::Ref<engine::Text> fullscreenValue;
  /// The key of each place, in the order WalkLeft 1, WalkLeft 2, WalkRight 1, ... Pause 2.
  std::vector<engine::Ref<engine::Text>> keyTexts;
  /// The panel that opened this one, and whether it stays on screen under it.
  engine::ObjectRef opener;
  bool overlay = false;
  bool showBack = false;
  float showSpeed = 0;
  /// The key place waiting for a key, or -1.
  int capturing = -1;

  void visitFields(engine::FieldVisitor& v) override;

  void EffectUp();
  void EffectDown();
  void MusicUp();
  void MusicDown();
  void ToggleFullscreen();
  /// Waits for the key of place `slot` (action × 2 + place).
  void Rebind(int slot);
  void ResetKeys();
  void BackButton();
  /// Shows the stored values.
  void Refresh();

protected:
  void start() override;
  void update() override;
  void onDisable() override;

private:
  void setEffect(float v);
  void setMusic(float v);
  void endCapture();
  // After a key binding changed: the panel and every text that names a key show the new keys.
  void keysChanged();
  int64_t captureFrame_ = 0;
  uint64_t shownSettings_ = 0;  // Settings::changeCount() when the texts were last set
};

/// Opens the options panel from the panel it sits on.
class OptionsOpener : public engine::Component {
public:
  /// True: this panel stays on screen under the options panel (the pause menu).
  bool overlay = false;
  bool showOptions = false;
  float showSpeed = 0;

  void visitFields(engine::FieldVisitor& v) override;

  void OptionsButton();

protected:
  void start() override;
  void update() override;
};

}  // namespace game
