#include "elements/lift_platform_trigger.h"

#include "elements/box_event.h"
#include "elements/lift_platform.h"

namespace game {

LiftPlatform* LiftPlatformTrigger::platform() const {
  engine::Object* parent = object().parent();
  return parent ? parent->getComponent<LiftPlatform>() : nullptr;
}

// The platform takes the character on; a box beside it neither boards nor ends a ride.
void LiftPlatformTrigger::onTriggerEnter(engine::Collider& other) {
  if (IsBoxPart(other)) return;
  if (LiftPlatform* p = platform()) p->TriggerEnter(other);
}

void LiftPlatformTrigger::onTriggerExit(engine::Collider& other) {
  if (IsBoxPart(other)) return;
  if (LiftPlatform* p = platform()) p->TriggerExit(other);
}

}  // namespace game
