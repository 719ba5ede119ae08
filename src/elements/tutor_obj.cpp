/*
 * Each entry of the character calls TutorContinue again, since no flag here remembers an earlier
 * one.
 */
#include "elements/tutor_obj.h"

#include "elements/tutor_level.h"

namespace game {

void TutorObj::onTriggerEnter(engine::Collider& other) {
  if (other.object().tag != "Player") return;
  if (engine::Object* tutor = engine::world().findWithTag("Tutor"))
    if (TutorLevel* level = tutor->getComponent<TutorLevel>()) level->TutorContinue();
}

}  // namespace game
