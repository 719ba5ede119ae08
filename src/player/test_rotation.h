#pragma once
// A tilt indicator: turns its object about z to show how the device is held, keeping the x and
// y angles. Upright shows 0 degrees, turned right -90, upside down 180, turned left 90.
#include "engine/core/world.h"

namespace game {

class TestRotation : public engine::Component {
public:
  /// The z angle, degrees, that shows a device acceleration of (ax, ay).
  static float AngleFor(float ax, float ay);

protected:
  void update() override;
};

}  // namespace game
