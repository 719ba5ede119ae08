#pragma once
// The language panel (tagged "UISetting"): one button per language, the current language's
// button marked at start; "Submit" makes the selected button's language current, stores its
// name under "LanguageID" and has every localised text on an active object refresh. The back
// button hands over to the main menu panel.
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace game {

class UILanguage : public engine::Component {
public:
  /// One language button: its selection marker and the `Local` name of its language.
  struct LangButton {
    engine::ObjectRef _select;
    std::string _language;
    void visitFields(engine::FieldVisitor& v);
  };

  /// Declared dead zone; nothing reads it.
  static constexpr float joystickMove = 0.05f;

  std::vector<LangButton> langButtons;
  /// Index in `langButtons` of the selected button.
  int selectLang = 0;
  /// "Submit" is acted on only while true.
  bool canMove = true;
  bool showMenu = false;
  /// The cross-fade timer, seconds (authored; the frame step when no button matches at start).
  float showSpeed = 0;

  void visitFields(engine::FieldVisitor& v) override;

  void BackButton();
  /// What "Submit" does: the button sound, then the selected button's language made current,
  /// stored and applied to every localised text. A selection that names no language, or lies
  /// outside `langButtons`, plays the sound only.
  void ApplySelectedLanguage();
  /// Sends "Localize" to every active object that carries a Localization.
  static void LocalizeAll();

protected:
  void start() override;
  void update() override;
};

}  // namespace game
