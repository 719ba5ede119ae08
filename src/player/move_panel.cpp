/*
 * Passes pointer events on to MovePanelManager. The isJump flag splits the handlers: the drag
 * handlers ignore a jump panel, and onPointerDown ignores a move panel.
 */
#include "player/move_panel.h"

#include "player/move_panel_manager.h"

namespace game {

void MovePanel::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "isJump", isJump);
  engine::field(v, "initPos", initPos);
}

void MovePanel::onBeginDrag(const engine::PointerEvent& e) {
  if (!isJump) initPos = e.position;
}

void MovePanel::onDrag(const engine::PointerEvent& e) {
  if (isJump) return;
  // The offset is measured from where the drag began, not from the last event, so walking reverses
  // only after the pointer crosses back over initPos.
  if (MovePanelManager* m = MovePanelManager::Instance()) m->DragToMove(e.position - initPos);
}

void MovePanel::onEndDrag(const engine::PointerEvent&) {
  if (isJump) return;
  if (MovePanelManager* m = MovePanelManager::Instance()) m->moveDir = 0;
}

void MovePanel::onPointerDown(const engine::PointerEvent&) {
  if (!isJump) return;
  if (MovePanelManager* m = MovePanelManager::Instance()) {
    m->jump = true;
    m->StartDisableJumpDelay();
  }
}

}  // namespace game
