#include "player/move_panel_manager.h"

#include "engine/input/input.h"

namespace game {

MovePanelManager* MovePanelManager::Instance() { return dynamic_cast<MovePanelManager*>(instance.getBase()); }

void MovePanelManager::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "direction", direction);
  engine::field(v, "movePanelGroups", movePanelGroups);
  engine::field(v, "moveDir", moveDir);
  engine::field(v, "jump", jump);
}

void MovePanelManager::awake() {
  instance = this;
  startDirection_ = direction;
}

int MovePanelManager::screenDirection() const {
  return engine::Input::screenTurnsWithDevice() ? direction : startDirection_;
}

void MovePanelManager::onDestroy() {
  // Another manager may have registered itself since, and its entry must survive this one's
  // destruction.
  if (instance.getBase() == this) instance = nullptr;
}

void MovePanelManager::DragToMove(engine::Vec2 dir) {
  // The sign of the drag along the axis that walks in this orientation: a finger that has not
  // moved along it (back at the start, or straight across) does not walk.
  const auto sign = [](float v) { return (v > 0) - (v < 0); };
  switch (screenDirection()) {
    case 0: moveDir = sign(dir.x); break;
    case 1: moveDir = sign(dir.y); break;
    case 2: moveDir = -sign(dir.x); break;
    case 3: moveDir = -sign(dir.y); break;
    default: break;
  }
}

void MovePanelManager::ClickToJump() {
  jump = true;
  StartDisableJumpDelay();
}

void MovePanelManager::StopMove() { moveDir = 0; }

void MovePanelManager::SwitchMovePanel() {
  if (direction == 4) direction = 0;
  if (direction == -1) direction = 3;
  // A level authored with fewer than four groups turns what it has.
  for (int i = 0; i < 4 && i < static_cast<int>(movePanelGroups.size()); ++i)
    if (engine::Object* group = movePanelGroups[i].get()) group->setActive(i == screenDirection());
}

void MovePanelManager::RotateToRight() {
  ++direction;
  SwitchMovePanel();
}

void MovePanelManager::RotateToLeft() {
  --direction;
  SwitchMovePanel();
}

void MovePanelManager::StartDisableJumpDelay() { startRoutine(DisableJumpDelay()); }

engine::Routine MovePanelManager::DisableJumpDelay() {
  co_await engine::WaitSeconds{kJumpSeconds};
  jump = false;
}

void MovePanelManager::resetClassState() {
  instance = {};
}

void MovePanelManager::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "instance", instance);
}

}  // namespace game
