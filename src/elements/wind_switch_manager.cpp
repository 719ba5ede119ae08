/*
 * Keeps two groups of wind bricks and their switches in step with one on/off flag per group. The
 * authored flags are applied at start, and each later toggle flips one flag and goes through the
 * same routine, which sets textures, wind renderers and stream colliders together. Gravity has the
 * last word on a stream that is switched on.
 */
#include "elements/wind_switch_manager.h"

#include "elements/wind_brick.h"
#include "engine/anim/renderers.h"
#include "engine/physics/collider.h"

namespace game {

namespace {

void setTexture(engine::Object* o, const std::string& texture) {
  if (!o) return;
  if (engine::MeshRenderer* r = o->getComponent<engine::MeshRenderer>()) r->material().texture = texture;
}

}  // namespace

void WindSwitchManager::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "switchTypeA", switchTypeA);
  engine::field(v, "switchTypeB", switchTypeB);
  engine::field(v, "brickTypeA", brickTypeA);
  engine::field(v, "brickTypeB", brickTypeB);
  engine::field(v, "switchAOnTex", switchAOnTex);
  engine::field(v, "switchAOffTex", switchAOffTex);
  engine::field(v, "switchBOnTex", switchBOnTex);
  engine::field(v, "switchBOffTex", switchBOffTex);
  engine::field(v, "brickAOnTex", brickAOnTex);
  engine::field(v, "brickAOffTex", brickAOffTex);
  engine::field(v, "brickBOnTex", brickBOnTex);
  engine::field(v, "brickBOffTex", brickBOffTex);
  engine::field(v, "switchAOn", switchAOn);
  engine::field(v, "switchBOn", switchBOn);
}

void WindSwitchManager::start() { initSwitches(); }

void WindSwitchManager::TurnSwitches(bool isSwitchA) {
  // A reference, so the flip lands in the member: with switchAOn false, a call with true stores
  // true and runs SetOn(true). SetOn and SetOff themselves leave the flags alone.
  bool& on = isSwitchA ? switchAOn : switchBOn;
  on = !on;
  if (on) SetOn(isSwitchA);
  else SetOff(isSwitchA);
}

void WindSwitchManager::SetOn(bool isA) { apply(isA, true); }

void WindSwitchManager::SetOff(bool isA) { apply(isA, false); }

void WindSwitchManager::apply(bool isA, bool on) {
  const std::string& brickTex = isA ? (on ? brickAOnTex : brickAOffTex) : (on ? brickBOnTex : brickBOffTex);
  const std::string& switchTex = isA ? (on ? switchAOnTex : switchAOffTex) : (on ? switchBOnTex : switchBOffTex);
  for (const engine::ObjectRef& ref : isA ? brickTypeA : brickTypeB) {
    engine::Object* brick = ref.get();
    if (!brick) continue;
    setTexture(brick->findChild("Brick"), brickTex);
    if (engine::Object* wind = brick->findChild("Wind")) {
      // Must precede the orientation call below: WindBrick reads this renderer's enabled state,
      // there and at later gravity turns, to decide whether its stream may come back on.
      if (engine::MeshRenderer* r = wind->getComponent<engine::MeshRenderer>()) r->setEnabled(on);
      if (!wind->children().empty()) wind->children().front()->setActive(on);
    }
    // Provisional when on: a brick lying across the blowing orientation has its collider disabled
    // again just below.
    if (engine::Collider* stream = brick->getComponent<engine::Collider>()) stream->setEnabled(on);
    // A group switched on blows only in the orientations its bricks blow in, at level start too.
    if (on)
      if (WindBrick* wind = brick->getComponent<WindBrick>()) wind->DealWithColliderWithDirection();
  }
  for (const engine::ObjectRef& ref : isA ? switchTypeA : switchTypeB) setTexture(ref.get(), switchTex);
}

void WindSwitchManager::initSwitches() {
  // Applies the flag without flipping it. A group without bricks is skipped, so its switches keep
  // their authored texture until the first toggle.
  if (!brickTypeA.empty()) switchAOn ? SetOn(true) : SetOff(true);
  if (!brickTypeB.empty()) switchBOn ? SetOn(false) : SetOff(false);
}

}  // namespace game
