/*
 * Converts the device acceleration to a z angle every frame, following the virtual device's
 * gradual swing rather than its target.
 */
#include "player/test_rotation.h"

#include "player/virtual_tilt.h"

namespace game {

float TestRotation::AngleFor(float ax, float ay) { return ay > 0 ? 90 * ax + 180 : -90 * ax; }

void TestRotation::update() {
  const engine::Vec3 a = shownDeviceAcceleration();
  const engine::Vec3 e = transform().eulerAngles();
  transform().setEulerAngles(engine::Vec3(e.x, e.y, AngleFor(a.x, a.y)));
}

}  // namespace game
