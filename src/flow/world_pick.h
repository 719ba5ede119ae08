#pragma once
// Keyboard and gamepad play of the world selection, for play without a touch screen: on a world's picture,
// it makes the picture a stop of the menu focus. The focus arriving on a world moves the strip
// to it, as the "Horizontal" axis does one world at a time, and "Submit" on it does what
// "Submit" does in the world selection. The world selection is authored with `canMove` off,
// since its axis reading moves one world per frame while a key or the stick is held.
#include "engine/core/world.h"
#include "menus/menu_focus.h"

namespace game {

class UIWorld;

class WorldPick : public engine::Component, public Focusable {
public:
  /// The world (0 to 5) whose picture this is.
  int index = 0;

  void visitFields(engine::FieldVisitor& v) override;

  void onFocus() override;
  bool onSubmit() override;
  bool wantsFirstFocus() override;

private:
  UIWorld* selection() const;
};

}  // namespace game
