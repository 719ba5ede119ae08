#pragma once
// A base for a menu panel driven by the input axis "Horizontal" and the buttons "Submit" and
// "Cancel", with overridable navigation steps, and the panel cross-fade in its first form. The
// panel's object also carries a UI group.
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace game {

class UIBase : public engine::Component {
public:
  /// Dead zone of the "Horizontal" axis: only values strictly beyond it take a step.
  static constexpr float joystickMove = 0.05f;

  /// Set when "Cancel" is pressed, for a derived menu to act on.
  bool showMenu = false;
  /// Set by the base SubmitButton, for a derived menu to act on.
  bool showLS = false;
  /// The cross-fade timer, seconds; the frame time step once started.
  float showSpeed = 0;
  bool canMove = true;
  bool canSubmit = true;
  /// Index of the last button, set at start.
  int maxButton = 0;
  /// The largest navigation count a menu may hold: far more steps than a menu has buttons.
  static constexpr int kMaxNavigationCount = 1024;
  /// Navigation state for derived menus, 0 to kMaxNavigationCount; the base does not use it.
  int hCount = 0;
  int vCount = 0;
  int buttonSelected = 0;
  std::vector<engine::ObjectRef> buttons;

  void visitFields(engine::FieldVisitor& v) override;

  /// One frame of the cross-fade, first form, to the panel tagged `panelTag`; clears
  /// `panelShow` when the target is fully shown (and hides this panel then).
  void ShowUIPanel(const std::string& panelTag, bool& panelShow);
  /// Reads input again.
  void InvokeMove();
  /// Sends "Show" to this panel's own object.
  void ShowUIWorld();

  virtual void SetHPlus() {}
  virtual void SetHMinus() {}
  virtual void SetVPlus() {}
  virtual void SetVMinus() {}
  virtual void SubmitButton();

protected:
  void start() override;
  void update() override;
};

}  // namespace game
