#pragma once
// Choosing a language with the mouse, the keyboard or a gamepad, on each
// button of the language panel. The menu focus arriving on a button selects it: `selectLang`
// follows and the one selection marker moves to it; "Submit" then applies it as the panel
// does. When the focus leaves the language buttons (for the back button, say) the selection
// returns to the current language, so that the panel's "Submit" there changes nothing. A click
// selects the button and applies its language at once.
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "menus/menu_focus.h"

namespace game {

class UILanguage;

class LanguagePick : public engine::Component, public engine::PointerHandler, public Focusable {
public:
  /// The button's index in the panel's `langButtons`.
  int index = 0;

  void visitFields(engine::FieldVisitor& v) override;

  /// Makes `index` the panel's selection: the marker of that button shown, every other hidden.
  static void Select(UILanguage& panel, int index);

  void onFocus() override;
  void onBlur() override;
  /// The panel applies the selection on "Submit" itself.
  bool onSubmit() override { return true; }
  bool wantsFirstFocus() override;
  void onPointerClick(const engine::PointerEvent& e) override;

private:
  UILanguage* panel() const;
};

}  // namespace game
