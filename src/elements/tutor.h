#pragma once
// One step of the tutorial: a plain record set when the level is authored.
#include "engine/reflect/reflect.h"

namespace game {

struct Tutor {
  engine::ObjectRef tutorUI;   // the on-screen hint of this step
  engine::ObjectRef tutorObj;  // the object to reach (it carries a TutorObj)
  engine::ObjectRef star;      // a star revealed when the step begins, or none

  void visitFields(engine::FieldVisitor& v);
};

}  // namespace game
