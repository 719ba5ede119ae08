#pragma once
// One touch panel: a move panel walks the character while it is dragged, a jump panel requests
// a jump when pressed. Both report to the level's MovePanelManager.
#include "engine/core/world.h"
#include "engine/ui/event_system.h"

namespace game {

class MovePanel : public engine::Component, public engine::PointerHandler {
public:
  bool isJump = false;            // a jump panel; otherwise a move panel
  engine::Vec2 initPos{0.0f};     // screen pixels where the current drag began

  void visitFields(engine::FieldVisitor& v) override;

  void onBeginDrag(const engine::PointerEvent& e) override;
  void onDrag(const engine::PointerEvent& e) override;
  void onEndDrag(const engine::PointerEvent& e) override;
  void onPointerDown(const engine::PointerEvent& e) override;
};

}  // namespace game
