#include "elements/tutor_obj.h"

#include <algorithm>

#include "elements/tutor_level.h"

namespace game {

void TutorObj::onTriggerEnter(engine::Collider& other) {
  if (other.object().tag != "Player") return;
  engine::Object* tutor = engine::world().findWithTag("Tutor");
  TutorLevel* level = tutor ? tutor->getComponent<TutorLevel>() : nullptr;
  if (!level) return;
  level->TutorContinue();
  // A trigger that belongs to no step (the one around the start) only begins the tutorial:
  // left active, a jump out of it and back, or a step back onto the start, would skip a step
  // the character never reached.
  const bool isStep = std::any_of(level->tutors.begin(), level->tutors.end(),
                                  [&](const Tutor& t) { return t.tutorObj.get() == &object(); });
  if (!isStep) object().setActive(false);
}

}  // namespace game
