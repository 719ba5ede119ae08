#pragma once
// One platform of a lift. The character stepping onto it (reported by the LiftPlatformTrigger
// child) rides it when the platform moves the right way for the gravity direction: the platform
// becomes the character's parent until the ride ends at a fixed height of the lift.
#include "engine/physics/character_controller.h"

namespace game {

class LiftCtrl;

class LiftPlatform : public engine::Component {
public:
  /// A ride up ends at this local y of the platform, a ride down at kRideEndDown.
  static constexpr float kRideEndUp = 0.55f;
  static constexpr float kRideEndDown = -1.45f;

  bool isUp = false;                            // moved up by the lift (one of its beltsUp)
  engine::Ref<engine::CharacterController> MC;  // the character's controller, found at start
  bool onThis = false;                          // the character stepped onto it and has not left

  void visitFields(engine::FieldVisitor& v) override;

  /// Something entered the platform's volume: a running lift accepts a ride in the matching
  /// gravity (up platforms for directions 0 and 3, down ones for 1 and 2).
  void TriggerEnter(engine::Collider& other);
  /// Something left the platform's volume: the ride is over.
  void TriggerExit(engine::Collider& other);

protected:
  void start() override;
  void update() override;

private:
  LiftCtrl* lift() const;
};

}  // namespace game
