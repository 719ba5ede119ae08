#pragma once
// The tutorial: a list of steps, each an on-screen hint and an object to reach, and the
// progress through them. Reaching a step's object (TutorObj) advances to the next step.
#include <vector>

#include "elements/tutor.h"
#include "engine/core/world.h"

namespace game {

class TutorLevel : public engine::Component {
public:
  int tutorProgress = -1;    // the current step; -1 before the first is shown
  std::vector<Tutor> tutors;  // the steps in order

  void visitFields(engine::FieldVisitor& v) override;

  /// Advances by one step: the first call shows step 0; later calls hide the current step and
  /// show the next (revealing its star), or at the last step only hide its hint.
  void TutorContinue();
};

}  // namespace game
