#pragma once
// The device that desktop play turns with keys: on a desktop nothing measures how the screen is
// held, so a virtual device stands in for the phone's accelerometer. Each turn asks for one more
// quarter turn, which the device makes over `kTurnSeconds` and then stays in, as a phone stays
// turned once it has been turned. What the game reads as the device acceleration is the
// platform's reading turned by the virtual device's angle (upright on a desktop, so (sin a, -cos a)),
// and the turn thresholds of the gravity controller apply to it unchanged.
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace game {

class VirtualTilt : public engine::System {
public:
  static constexpr Phase kPhase = Phase::Input;
  /// Seconds (unscaled) that one quarter turn takes.
  static constexpr float kTurnSeconds = 0.25f;

  /// Moves the angle toward the one asked for, at a quarter turn per kTurnSeconds of real time.
  void step() override;
  /// Asks for `quarters` more quarter turns: +1 turns right (clockwise), -1 left.
  void turn(int quarters);
  /// Holds the device upright at once, with no turn pending.
  void reset();
  /// The device's angle in degrees, clockwise from upright, in [0, 360) once a turn has ended.
  float angle() const { return angle_; }
  /// The angle the device is turning to.
  float targetAngle() const { return target_; }
  /// `acceleration` (in device axes) as the turned device reads it.
  engine::Vec3 apply(engine::Vec3 acceleration) const;

private:
  float angle_ = 0;
  float target_ = 0;
};

/// The device acceleration that the game reads: the platform's, turned by the virtual device.
engine::Vec3 deviceAcceleration();

}  // namespace game
