/*
 * Steps each object by its own speed after matching that speed's sign to the shared toRight; the
 * leader is read after the step.
 */
#include "elements/animated_bkgd.h"

#include "engine/core/time.h"

namespace game {

void AnimatedBkgd::visitFields(engine::FieldVisitor& v) { engine::field(v, "speed", speed); }

engine::Object* AnimatedBkgd::leader() {
  if (!grass1_) grass1_ = engine::world().find("Grass1");
  return grass1_.get();
}

void AnimatedBkgd::update() {
  // With toRight false, a speed of 2 becomes -2.
  if ((toRight && speed < 0) || (!toRight && speed > 0)) speed = -speed;
  transform().localPosition.x += speed * engine::Time::deltaTime();
  // "Grass1" alone turns the common direction; the others only follow it.
  if (const engine::Object* grass = leader()) {
    const double x = grass->transform.localPosition.x;
    // Set rather than toggled, so a leader still beyond the bound next frame keeps heading back.
    if (x <= kLeftBound) toRight = true;
    else if (x >= kRightBound) toRight = false;
  }
}

void AnimatedBkgd::resetClassState() {
  toRight = false;
}

void AnimatedBkgd::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "toRight", toRight);
}

}  // namespace game
