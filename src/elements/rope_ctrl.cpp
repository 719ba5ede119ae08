#include "elements/rope_ctrl.h"

#include "elements/box_event.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace game {

void RopeCtrl::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "MC", MC);
  engine::field(v, "onThis", onThis);
}

void RopeCtrl::start() {
  CharacterStatus::onRope = false;
  MC = engine::world().findWithTag("Player");
}

// The brick carries the character: it becomes the character's parent.
void RopeCtrl::take() {
  onThis = true;
  if (engine::Object* character = MC.get()) character->transform.setParent(&object());
  CharacterStatus::onRope = true;
}

// Lets go; the level root takes the character back unless another rope brick still holds it.
void RopeCtrl::release() {
  onThis = false;
  if (CharacterStatus::onRope) return;
  if (engine::Object* character = MC.get())
    if (engine::Object* map = GravityCtrl::CurrentMap()) character->transform.setParent(map);
}

// The rope is the character's: a box passing it neither takes nor releases it.
void RopeCtrl::onTriggerEnter(engine::Collider& other) {
  if (IsBoxPart(other) || GravityCtrl::isRotating || !CharacterMovement::onGround) return;
  take();
}

void RopeCtrl::onTriggerStay(engine::Collider& other) {
  if (IsBoxPart(other)) return;
  if (!CharacterMovement::onGround) release();
  else take();
}

void RopeCtrl::onTriggerExit(engine::Collider& other) {
  if (!IsBoxPart(other)) release();
}

void RopeCtrl::LocateChOnRope() {
  if (!onThis) return;
  engine::Object* character = MC.get();
  if (!character) return;
  const engine::Vec3 p = character->transform.position();
  character->transform.setPosition(engine::Vec3(transform().position().x, p.y, p.z));
}

}  // namespace game
