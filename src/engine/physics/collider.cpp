#include "engine/physics/collider.h"

#include "engine/physics/physics.h"

namespace engine {

bool Collider::isPresent() const { return isActiveAndEnabled() && !object().isDestroyed(); }

void Collider::onEnable() { World::current().system<Physics>().attach(*this); }

void Collider::onDisable() {
  // While the world shuts down the system may be gone already, or never made.
  if (Physics* p = World::current().findSystem<Physics>()) p->detach(*this);
}

void BoxCollider::visitFields(FieldVisitor& v) {
  field(v, "center", center);
  field(v, "size", size);
  field(v, "isTrigger", isTrigger);
  field(v, "kinematic", kinematic);
}

}  // namespace engine
