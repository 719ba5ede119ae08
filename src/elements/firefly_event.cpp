#include "elements/firefly_event.h"

#include "elements/box_event.h"
#include "player/gravity_ctrl.h"

namespace game {

void FireflyEvent::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "fireflies", fireflies);
  engine::field(v, "MC", MC);
}

void FireflyEvent::start() {
  MC = engine::world().findWithTag("Player");
  if (engine::Object* character = MC.get()) light_ = character->getComponentInChildren<engine::Light>();
  if (engine::Light* l = light_.get()) l->setEnabled(true);
}

void FireflyEvent::onTriggerEnter(engine::Collider& other) {
  if (IsBoxPart(other)) return;  // the character releases the swarm, not a box
  if (engine::Light* l = light_.get()) l->setEnabled(false);
  if (engine::Object* swarm = fireflies.get()) {
    swarm->setActive(true);
    // The swarm turns with the level from now on, in the trigger's section and about its root,
    // where the swarm's box lies.
    if (engine::Object* section = GravityCtrl::SectionOf(object())) swarm->transform.setParent(section, false);
    if (engine::Object* sparkle = swarm->findChild("Sparkle")) sparkle->transform.setPosition(engine::Vec3(0.0f));
  }
  // The trigger fires once.
  object().setActive(false);
}

}  // namespace game
