/*
 * Runs a lift's platforms in two endless loops once its floor switches have released it. Each
 * update first settles whether the lift runs, through countPresses() if there are switches, and
 * then moves both platform sets by the same step in opposite directions, wrapping each platform
 * before it moves.
 */
#include "elements/lift_ctrl.h"

#include "elements/switch_event.h"
#include "engine/core/time.h"

namespace game {

void LiftCtrl::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "isRunning", isRunning);
  engine::field(v, "beltsUp", beltsUp);
  engine::field(v, "beltsDown", beltsDown);
  engine::field(v, "switches", switches);
  engine::field(v, "speed", speed);
  engine::field(v, "startPositionY", startPositionY);
  engine::field(v, "endPositionY", endPositionY);
  engine::field(v, "moveDir", moveDir);
  engine::fieldBounded(v, "switchOnNumber", switchOnNumber, 0, kMaxSwitches);
}

void LiftCtrl::start() { moveDir = engine::Vec2(0, speed); }

// Takes the presses not yet counted; a switch that another lift counted first is gone for this one.
void LiftCtrl::countPresses() {
  for (const engine::ObjectRef& ref : switches) {
    engine::Object* o = ref.get();
    if (SwitchEvent* s = o ? o->getComponent<SwitchEvent>() : nullptr; s && s->switchOn) {
      ++switchOnNumber;
      // Clearing the flag makes one press count once, not again in every later frame.
      s->switchOn = false;
    }
    if (switchOnNumber == static_cast<int>(switches.size())) isRunning = true;
  }
}

void LiftCtrl::update() {
  // With no switches the loop in countPresses() would never run its test, so the lift is started
  // here.
  if (switches.empty()) isRunning = true;
  else countPresses();
  if (!isRunning) return;

  const float s = engine::Time::smoothDeltaTime();
  const engine::Vec3 step(moveDir.x * s, moveDir.y * s, 0);
  for (const engine::ObjectRef& ref : beltsUp) {
    engine::Object* p = ref.get();
    if (!p) continue;
    engine::Vec3& at = p->transform.localPosition;
    if (at.y >= endPositionY) at = engine::Vec3(at.x, startPositionY, 0);
    p->transform.translate(step);
  }
  for (const engine::ObjectRef& ref : beltsDown) {
    engine::Object* p = ref.get();
    if (!p) continue;
    engine::Vec3& at = p->transform.localPosition;
    // With the default span this wraps at -2.625 and puts the platform at 1.55, dropping any
    // overshoot.
    if (at.y <= startPositionY - kDownWrapMargin) at = engine::Vec3(at.x, endPositionY, 0);
    p->transform.translate(-step);
  }
}

}  // namespace game
