#pragma once
// The mover of the floating (sky) levels, in place of CharacterMovement: the character drifts
// upward until it touches a surface above it; wind streams push it sideways through
// `moveDirection`.
#include "engine/physics/character_controller.h"
#include "player/layer_mask.h"

namespace game {

class CharacterFloat : public engine::Component {
public:
  /// A surface within this distance above the character stops its rise, world units.
  static constexpr float kCeilingReach = 0.55f;
  /// How far up the ceiling test looks.
  static constexpr float kCeilingRay = 5.0f;

  float floatSpeed = 2;  // upward drifting speed, units per second
  LayerMask lm;          // what the ceiling test sees
  engine::Vec2 moveDirection{0.0f};  // velocity: x from the wind, y from the drift (and the wind)
  engine::Ref<engine::CharacterController> controller;

  /// True from program start; false at the start of each floating level; true while the
  /// character drifts upward, false once it touches a surface above.
  static inline thread_local bool floating = true;

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

protected:
  void start() override;
  void update() override;

private:
  bool ceilingClose() const;
};

}  // namespace game
