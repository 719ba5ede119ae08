#pragma once
// Keyboard and gamepad play of the menus, for play without a touch screen. Each menu panel that can be
// worked this way carries a FocusPanel; the MenuFocus system serves the one panel on screen:
// the arrows, the d-pad or the stick move a visible focus frame to the nearest enabled button
// in that direction, "Submit" (Enter, space, gamepad A) presses the focused button as a
// pointer would (press feedback, then its click) and "Cancel" (Escape, gamepad B) presses the
// panel's back button. A panel is on screen while it is active, its UI groups let it take
// input and it is not fully transparent; of several, the one drawn on top is served.
//
// Elements that are not plain buttons, or that react to the focus itself, carry a component
// that also derives from Focusable.
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace game {

/// The focus's hooks on a focusable element (a mixin for components).
class Focusable {
public:
  virtual ~Focusable() = default;
  /// The focus has just arrived on this element.
  virtual void onFocus() {}
  /// The focus is leaving this element (before it arrives on the next one).
  virtual void onBlur() {}
  /// "Submit" on the focused element; true when handled here, so that no button press follows.
  virtual bool onSubmit() { return false; }
  /// Whether the element takes the focus when its panel comes on screen.
  virtual bool wantsFirstFocus() { return false; }
};

/// Marks a panel (an object with a UI group) that the menu focus serves.
class FocusPanel : public engine::Component {
public:
  /// The element focused when the panel first comes on screen (else the first one found).
  engine::ObjectRef first;
  /// The button that "Cancel" presses; none: "Cancel" does nothing here.
  engine::ObjectRef back;
  /// The element focused now (kept while the panel is away, so the focus comes back there).
  engine::ObjectRef focused;

  void visitFields(engine::FieldVisitor& v) override;

protected:
  void awake() override;
};

class MenuFocus : public engine::System {
public:
  static constexpr Phase kPhase = Phase::Pointer;
  /// A stick past this much counts as a direction.
  static constexpr float kStickThreshold = 0.5f;
  /// A held direction repeats after this long, then at this interval (seconds, unscaled).
  static constexpr float kRepeatDelay = 0.4f;
  static constexpr float kRepeatInterval = 0.12f;
  /// How long a keyboard press holds the button down before it is released (frames).
  static constexpr int kPressFrames = 6;

  /// While set, the focus reads no input (a panel that captures keys sets it).
  bool suspended = false;
  /// While set, the focus reads the gamepad (d-pad, stick, A and B) and the arrow keys only, and
  /// leaves the rest of the keyboard to the panel (a text entry that types letters and space).
  bool padOnly = false;

  void step() override;
  /// Called by a panel when it wakes.
  void add(FocusPanel& panel);

  /// The panel served this frame, or null.
  FocusPanel* panelOnScreen() const;
  /// The elements of `panel` the focus can stop on: enabled buttons that take input and
  /// Focusable components, on active objects, in hierarchy order.
  static std::vector<engine::Object*> elementsOf(const FocusPanel& panel);
  /// The element of `elements` that a move from `from` in direction (dx, dy) (screen axes, y up,
  /// one axis at a time) lands on, or null when nothing lies that way. Of the elements beyond
  /// `from` in that direction, those overlapping it across the move come first; among them the
  /// nearest by the gap between facing edges, weighed over the offset across.
  static engine::Object* nearest(const std::vector<engine::Object*>& elements, engine::Object& from, int dx, int dy);
  /// Moves the focus of the panel on screen by one step in direction (dx, dy) (screen axes, y
  /// up); false when nothing lies that way.
  bool move(int dx, int dy);
  /// Focuses `element` on its panel now.
  void focus(FocusPanel& panel, engine::Object* element);
  /// Presses `element` as a pointer would: down now, up a few frames later, and its click
  /// (or the Focusable's own "Submit").
  void press(engine::Object& element, bool asSubmit);

private:
  void showFrame(engine::Object* element);
  int heldDirection(int& dx, int& dy) const;
  // Whether the gamepad's own Submit or Cancel went down this frame (not a key bound to it).
  bool padButtonDown(engine::InputButton button) const;

  std::vector<engine::Ref<FocusPanel>> panels_;
  engine::ObjectRef frame_;
  engine::ObjectRef pressed_;
  int releaseIn_ = 0;
  int lastDx_ = 0, lastDy_ = 0;
  float repeatIn_ = 0;
  // The gamepad's Submit and Cancel as the previous frame held them.
  bool padWas_[2] = {false, false};
  bool padNow_[2] = {false, false};
};

}  // namespace game
