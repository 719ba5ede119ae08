/*
 * Turns an upward ray test into a velocity each frame and moves the CharacterController by it. The
 * vertical speed is recomputed here outside wind, while the horizontal one is only read and so
 * lasts until something else changes it. `floating` is class-level, shared by all instances on a
 * thread.
 */
#include "player/character_float.h"

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "flow/ui_manager.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace game {

void CharacterFloat::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "floatSpeed", floatSpeed);
  game::field(v, "lm", lm);
  engine::field(v, "moveDirection", moveDirection);
  engine::field(v, "controller", controller);
}

void CharacterFloat::start() {
  floating = false;
  controller = getComponent<engine::CharacterController>();
  if (engine::Object* map = engine::world().findWithTag("Map"))
    if (GravityCtrl* g = map->getComponent<GravityCtrl>()) g->skyLevel = true;
}

bool CharacterFloat::ceilingClose() const {
  engine::RaycastHit hit;
  // The ray looks further than the stopping distance, so a hit alone is not enough: 0.5 stops the
  // rise, 0.8 does not.
  return engine::Physics::Raycast(transform().position(), engine::Vec3(0, 1, 0), kCeilingRay, lm.bits(), &hit) &&
         hit.distance <= kCeilingReach;
}

void CharacterFloat::update() {
  // Skips the move as well, leaving velocity and `floating` as they were.
  if (UIManager::UIShown || !CharacterStatus::canMove) return;
  // In a wind stream the wind sets the speed; touching a surface above still stops the rise.
  if (!CharacterStatus::inWind) {
    floating = !ceilingClose();
    moveDirection.y = floating ? floatSpeed : 0;
  }
  if (ceilingClose()) {
    moveDirection.y = 0;
    floating = false;
  }
  const float s = engine::Time::smoothDeltaTime();
  if (engine::CharacterController* cc = controller.get()) cc->Move(engine::Vec3(moveDirection.x * s, moveDirection.y * s, 0));
}

void CharacterFloat::resetClassState() {
  floating = true;
}

void CharacterFloat::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "floating", floating);
}

}  // namespace game
