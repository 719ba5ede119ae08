#include "elements/transport.h"

#include "player/death_event.h"
#include "player/gravity_ctrl.h"

namespace game {

void Transport::visitFields(engine::FieldVisitor& v) { engine::field(v, "destination", destination); }

void Transport::onTriggerEnter(engine::Collider& other) {
  if (transported || other.object().tag != "Player") return;
  engine::Object* arrival = destination.get();
  engine::Object* section = arrival ? arrival->parent() : nullptr;
  if (!section) return;
  transported = true;
  engine::Object& character = other.object();
  const engine::Object* from = GravityCtrl::currentMap.get();
  const engine::Vec3 left = from ? from->transform.position() : engine::Vec3(0.0f);
  character.transform.setParent(section);
  character.transform.setPosition(arrival->transform.position());
  // A drop into the teleporter and the one after the arrival are two falls, not one.
  if (DeathEvent* death = character.getComponent<DeathEvent>()) death->RestartFall();
  GravityCtrl::currentMap = section;

  engine::World& w = engine::world();
  const engine::Vec3 p = section->transform.position();
  // The background (the object tagged "Scene") moves along, so it stands behind this section.
  if (engine::Object* scene = w.findWithTag("Scene")) scene->transform.translate(p - left, engine::Space::World);
  if (engine::Object* helper = w.findWithTag("RotationHelper")) helper->transform.setPosition(p);
  if (engine::Object* camera = w.findWithTag("MainCamera"))
    camera->transform.setPosition(engine::Vec3(p.x, p.y, kCameraDepth));

  // Used once; the arrival's own volume (a teleporter back) is armed instead.
  if (engine::Collider* own = getComponent<engine::Collider>()) own->setEnabled(false);
  if (engine::Collider* back = arrival->getComponent<engine::Collider>()) back->setEnabled(true);
}

void Transport::onTriggerExit(engine::Collider& other) {
  if (other.object().tag == "Player") transported = false;
}

void Transport::resetClassState() {
  transported = false;
}

void Transport::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "transported", transported);
}

}  // namespace game
