/*
 * Adds BoxCollider and CharacterController to the shared type registry, each under its own class
 * name.
 */
#include "engine/engine_types.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"

namespace engine {

void registerPhysicsTypes() {
  Registry& r = Registry::instance();
  r.add<BoxCollider>("BoxCollider");
  r.add<CharacterController>("CharacterController");
}

}  // namespace engine
