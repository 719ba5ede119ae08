#include "elements/wind_switch.h"

#include "elements/wind_switch_manager.h"
#include "engine/audio/audio_source.h"

namespace game {

void WindSwitch::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "isSwitchA", isSwitchA);
  engine::field(v, "canSwitch", canSwitch);
}

void WindSwitch::onTriggerEnter(engine::Collider&) {
  if (!canSwitch) return;
  if (engine::AudioSource* sound = getComponent<engine::AudioSource>()) sound->Play();
  if (engine::Object* character = engine::world().findWithTag("Player"))
    if (WindSwitchManager* manager = character->getComponent<WindSwitchManager>()) manager->TurnSwitches(isSwitchA);
  canSwitch = false;
}

void WindSwitch::onTriggerExit(engine::Collider&) { canSwitch = true; }

}  // namespace game
