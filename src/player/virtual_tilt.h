#pragma once
// The device that desktop play turns with keys: on a desktop nothing measures how the screen is
// held, so a virtual device stands in for the phone's accelerometer. A turn asks for one quarter
// turn from where the level stands; while the level is held still (the character walking, say)
// further presses the same way do not add up, and a press the other way cancels the pending
// one, so at most one quarter turn is ever pending either way.
//
// The gravity controller reads the device as already at the angle asked for, so a key turn
// starts at once; the tilt indicator reads the angle as it sweeps there over `kTurnSeconds`,
// as a phone being turned would. Both are the platform's reading turned by the virtual angle
// (upright on a desktop, so (sin a, -cos a)); the turn thresholds apply to it unchanged.
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace game {

class VirtualTilt : public engine::System {
public:
  static constexpr Phase kPhase = Phase::Input;
  /// Seconds (unscaled) that the picture of one quarter turn takes.
  static constexpr float kTurnSeconds = 0.25f;

  /// Moves the shown angle toward the one asked for, a quarter turn per kTurnSeconds of real time.
  void step() override;
  /// Asks for a quarter turn from where the level stands: +1 right (clockwise), -1 left. A press
  /// while one quarter is pending the same way changes nothing; one the other way cancels it.
  void turn(int quarters);
  /// Holds the device upright at once, with no turn pending.
  void reset();
  /// The shown angle in degrees, clockwise from upright, in [0, 360) once a turn has ended.
  float angle() const { return angle_; }
  /// The angle the device is turning to.
  float targetAngle() const { return target_; }
  /// `acceleration` (in device axes) as the device at the angle asked for reads it.
  engine::Vec3 apply(engine::Vec3 acceleration) const;
  /// `acceleration` as the device at the shown angle reads it, mid-sweep included.
  engine::Vec3 applyShown(engine::Vec3 acceleration) const;

private:
  float angle_ = 0;
  float target_ = 0;
};

/// The device acceleration that the game's turns read: the platform's, turned by the virtual
/// device to the angle asked for.
engine::Vec3 deviceAcceleration();
/// The device acceleration as a picture of the device shows it, the virtual sweep included.
engine::Vec3 shownDeviceAcceleration();

}  // namespace game
