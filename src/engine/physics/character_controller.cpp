/*
 * Lists the capsule's settings for field visitors, and passes moves to the physics system, keeping
 * the touched sides for isGrounded().
 */
#include "engine/physics/character_controller.h"

#include "engine/physics/physics.h"

namespace engine {

void CharacterController::visitFields(FieldVisitor& v) {
  field(v, "radius", radius);
  field(v, "height", height);
  field(v, "center", center);
  field(v, "skinWidth", skinWidth);
  field(v, "slopeLimit", slopeLimit);
}

CollisionFlags CharacterController::Move(Vec3 displacement) {
  // When the controller is not present, None overwrites the previous flags, so isGrounded() turns
  // false.
  flags_ = isPresent() ? World::current().system<Physics>().move(*this, displacement) : CollisionFlags::None;
  return flags_;
}

}  // namespace engine
