/*
 * An entry plays the sound, passes isSwitchA to the manager found on the character and disarms the
 * switch; an exit arms it again, so one stay turns the wind at most once.
 */
#include "elements/wind_switch.h"

#include "elements/box_event.h"
#include "elements/wind_switch_manager.h"
#include "engine/audio/audio_source.h"

namespace game {

void WindSwitch::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "isSwitchA", isSwitchA);
  engine::field(v, "canSwitch", canSwitch);
}

// The character turns the wind; a box carried over the switch does not.
void WindSwitch::onTriggerEnter(engine::Collider& other) {
  if (!canSwitch || IsBoxPart(other)) return;
  if (engine::AudioSource* sound = getComponent<engine::AudioSource>()) sound->Play();
  if (engine::Object* character = engine::world().findWithTag("Player"))
    if (WindSwitchManager* manager = character->getComponent<WindSwitchManager>()) manager->TurnSwitches(isSwitchA);
  // Disarmed even when no manager was found; a non-box exit rearms it.
  canSwitch = false;
}

void WindSwitch::onTriggerExit(engine::Collider& other) {
  if (!IsBoxPart(other)) canSwitch = true;
}

}  // namespace game
