#pragma once
// The boss of a boss level. It cannot walk: it falls straight down whenever no ground lies just
// below it, stands still otherwise, and always shows the character's orientation. The player
// moves it by turning the level. Spikes kill it (`bossDie`); its death animation ends by
// calling ShowUIFail.
#include "engine/physics/character_controller.h"
#include "player/layer_mask.h"

namespace game {

class BossEvent : public engine::Component {
public:
  /// Ground within this distance below the boss's position holds it.
  static constexpr float kGroundReach = 0.53f;
  /// How far down the ground test looks.
  static constexpr float kGroundRay = 5.0f;

  float gravity = 8;                 // fall acceleration, units per second squared
  LayerMask lm;                      // the layers that count as ground for the boss
  /// The boss has been killed; false at the boss's start.
  static thread_local bool bossDie;
  engine::Vec3 moveDirection{0.0f};  // velocity, world units per second
  engine::Ref<engine::CharacterController> controller;  // the boss's own, found at start
  /// Ground lies close below the boss; the level does not turn while it is false.
  bool onGround = true;
  engine::ObjectRef mc;              // the character, found before the first frame

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

  /// Shows the fail menu (the object tagged "UIFail").
  void ShowUIFail();

protected:
  void start() override;
  void update() override;
};

}  // namespace game
