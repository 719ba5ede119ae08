#include "elements/lift_platform.h"

#include "elements/lift_ctrl.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace game {

void LiftPlatform::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "isUp", isUp);
  engine::field(v, "MC", MC);
  engine::field(v, "onThis", onThis);
}

void LiftPlatform::start() {
  if (engine::Object* character = engine::world().findWithTag("Player"))
    MC = character->getComponent<engine::CharacterController>();
}

LiftCtrl* LiftPlatform::lift() const {
  engine::Object* parent = object().parent();
  return parent ? parent->getComponent<LiftCtrl>() : nullptr;
}

void LiftPlatform::TriggerEnter(engine::Collider&) {
  const LiftCtrl* l = lift();
  if (!l || !l->isRunning) return;
  const int g = GravityCtrl::gravityDirection;
  // Only a platform that moves toward the level's "up" for this gravity takes the character on.
  const bool accepted = (g == 0 || g == 3) ? isUp : !isUp;
  if (!accepted) return;
  onThis = true;
  CharacterStatus::onLift = true;
}

void LiftPlatform::TriggerExit(engine::Collider&) {
  onThis = false;
  CharacterStatus::onLift = false;
}

void LiftPlatform::update() {
  const LiftCtrl* l = lift();
  if (!l || !l->isRunning || !CharacterStatus::onLift) return;
  engine::Object* character = MC ? &MC->object() : nullptr;
  if (onThis && character) {
    if (character->parent() != &object()) character->transform.setParent(&object());
    const float y = transform().localPosition.y;
    if ((isUp && y >= kRideEndUp) || (!isUp && y <= kRideEndDown)) CharacterStatus::onLift = false;
  }
  // The map root the character belongs to: in a level of several sections, the one it is in.
  if (GravityCtrl::isRotating && character)
    if (engine::Object* map = GravityCtrl::CurrentMap()) character->transform.setParent(map);
}

}  // namespace game
