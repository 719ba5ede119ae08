#pragma once
// A standard button that shrinks while pressed and springs back when released, with the
// button sound. Its pointer-down and pointer-up handlers take the place of the standard
// button's own (so it shows no pressed tint); the click action still fires as usual.
#include "engine/ui/button.h"

namespace game {

class ButtonBase : public engine::Button {
public:
  /// Scale reached while pressed, and the times of the press and release animations, seconds.
  static constexpr float kPressedScale = 0.95f;
  static constexpr float kPressTime = 0.1f;
  static constexpr float kReleaseTime = 0.4f;

  /// False: the button's own object is animated; true: its first child is.
  bool isOtherTarget = false;
  /// The object whose scale is animated, set when the component is created.
  engine::ObjectRef target;

  void visitFields(engine::FieldVisitor& v) override;

  void onPointerDown(const engine::PointerEvent& e) override;
  /// Springs back and plays the button sound, also when released outside the button.
  void onPointerUp(const engine::PointerEvent& e) override;

protected:
  void awake() override;
};

}  // namespace game
