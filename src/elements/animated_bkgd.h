#pragma once
// Sways background objects (grass) left and right along their local x, all in one common
// direction that the object named "Grass1" alone turns at its bounds.
#include "engine/core/world.h"

namespace game {

class AnimatedBkgd : public engine::Component {
public:
  /// Local x bounds of "Grass1" at which the common direction turns (double, as compared).
  static constexpr double kLeftBound = -3.7;
  static constexpr double kRightBound = 3.9;

  float speed = 0;  // sway speed, units per second; its sign follows the common direction
  /// Every swaying object moves toward +x; false at program start, never reset by a scene.
  static inline thread_local bool toRight = false;

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

protected:
  void update() override;

private:
  engine::Object* leader();
  engine::ObjectRef grass1_;  // "Grass1", looked up again whenever it is gone
};

}  // namespace game
