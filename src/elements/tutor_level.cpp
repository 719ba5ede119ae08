#include "elements/tutor_level.h"

#include "elements/star_event.h"

namespace game {

namespace {

void setActive(const engine::ObjectRef& ref, bool active) {
  if (engine::Object* o = ref.get()) o->setActive(active);
}

}  // namespace

void TutorLevel::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "tutorProgress", tutorProgress);
  engine::field(v, "tutors", tutors);
}

void TutorLevel::TutorContinue() {
  const int p = tutorProgress;
  const int n = static_cast<int>(tutors.size());
  tutorProgress = p + 1;
  if (p == -1) {
    // The first step's star, if any, is not revealed.
    if (n > 0) {
      setActive(tutors[0].tutorObj, true);
      setActive(tutors[0].tutorUI, true);
    }
    return;
  }
  if (p + 1 >= n) {
    // At the last step only its hint goes; its object stays. Past it there is no step to change.
    if (p >= 0 && p < n) setActive(tutors[p].tutorUI, false);
    return;
  }
  setActive(tutors[p].tutorObj, false);
  setActive(tutors[p].tutorUI, false);
  setActive(tutors[p + 1].tutorObj, true);
  setActive(tutors[p + 1].tutorUI, true);
  if (engine::Object* star = tutors[p + 1].star.get())
    if (StarEvent* s = star->getComponent<StarEvent>()) s->revealedInPlay = true;
  setActive(tutors[p + 1].star, true);
}

}  // namespace game
