/*
 * The first collider to enter, whatever its tag, presses the switch. isOn then blocks later
 * entries, while switchOn is a separate flag, so clearing it does not let the switch fire again.
 */
#include "elements/switch_event.h"

#include "engine/anim/renderers.h"
#include "menus/sound_list.h"
#include "menus/sound_manager.h"

namespace game {

void SwitchEvent::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "switchOn", switchOn);
  engine::field(v, "swithOnTex", swithOnTex);
  engine::field(v, "isOn", isOn);
}

void SwitchEvent::onTriggerEnter(engine::Collider&) {
  if (isOn) return;
  switchOn = true;
  isOn = true;
  if (engine::MeshRenderer* r = getComponent<engine::MeshRenderer>()) r->material().texture = swithOnTex;
  if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundList::sound_game_switch);
}

}  // namespace game
