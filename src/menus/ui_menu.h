#pragma once
// The main menu panel (tagged "UIMenu"): its title rises into place while it fades in each time
// the panel is activated, and its buttons hand over to the credits, language and world
// selection panels by the panel cross-fade. Its Quit button (and Escape, which presses it) switch
// to the quit question, whose Quit ends the program and whose Cancel comes back here.
#include "engine/core/world.h"

namespace engine {
class CanvasGroup;
class Text;
}

namespace game {

class UIMenu : public engine::Component {
public:
  /// The title's anchored height before and after its entrance, and the entrance's length.
  static constexpr float kTitleStartY = 120.0f;
  static constexpr float kTitleEndY = 200.0f;
  static constexpr float kTitleTime = 1.0f;

  engine::Ref<engine::Text> title;
  /// The quit question's panel.
  engine::Ref<engine::CanvasGroup> quitPanel;
  bool showWorld = false;
  bool showLanguage = false;
  bool showCredits = false;
  /// The cross-fade timer, seconds.
  float showSpeed = 0;

  void visitFields(engine::FieldVisitor& v) override;

  void StartButton();
  /// Opens the level editor's list of the player's own levels.
  void CreateButton();
  void CreditsButton();
  void LanguageButton();
  void QuitButton();
  /// Quits the program.
  void Click_QuitConfirm();
  void Click_QuitCancel();

protected:
  void onEnable() override;
  void start() override;
  void update() override;
};

}  // namespace game
