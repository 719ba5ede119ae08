/*
 * Hands the step's three object references to the visitor by name.
 */
#include "elements/tutor.h"

namespace game {

void Tutor::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "tutorUI", tutorUI);
  engine::field(v, "tutorObj", tutorObj);
  engine::field(v, "star", star);
}

}  // namespace game
