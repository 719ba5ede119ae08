#include "elements/lift_platform_trigger.h"

#include "elements/lift_platform.h"

namespace game {

LiftPlatform* LiftPlatformTrigger::platform() const {
  engine::Object* parent = object().parent();
  return parent ? parent->getComponent<LiftPlatform>() : nullptr;
}

void LiftPlatformTrigger::onTriggerEnter(engine::Collider& other) {
  if (LiftPlatform* p = platform()) p->TriggerEnter(other);
}

void LiftPlatformTrigger::onTriggerExit(engine::Collider& other) {
  if (LiftPlatform* p = platform()) p->TriggerExit(other);
}

}  // namespace game
