#include "player/virtual_tilt.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/input/input.h"

namespace game {

namespace {

// Sine and cosine of an angle in degrees, exact at the quarter turns so that a device at rest
// reads exactly (1, 0), (0, 1) or (-1, 0) as a real one held square does.
void sinCos(float degrees, float& s, float& c) {
  const float quarters = degrees / 90.0f;
  if (quarters == std::floor(quarters)) {
    static constexpr float kSin[4] = {0, 1, 0, -1};
    static constexpr float kCos[4] = {1, 0, -1, 0};
    const int q = ((static_cast<int>(quarters) % 4) + 4) % 4;
    s = kSin[q];
    c = kCos[q];
    return;
  }
  const float r = glm::radians(degrees);
  s = std::sin(r);
  c = std::cos(r);
}

float wrap360(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

}  // namespace

void VirtualTilt::step() {
  if (angle_ == target_) return;
  const float maxStep = 90.0f / kTurnSeconds * engine::Time::unscaledDeltaTime();
  const float left = target_ - angle_;
  if (std::fabs(left) <= maxStep) {
    // At rest the angle is kept in [0, 360), and the target with it.
    angle_ = target_ = wrap360(target_);
    return;
  }
  angle_ += left > 0 ? maxStep : -maxStep;
}

void VirtualTilt::turn(int quarters) { target_ += 90.0f * static_cast<float>(quarters); }

void VirtualTilt::reset() { angle_ = target_ = 0; }

engine::Vec3 VirtualTilt::apply(engine::Vec3 a) const {
  float s, c;
  sinCos(angle_, s, c);
  // Turning the device clockwise by the angle turns what it measures counter-clockwise in its
  // own axes: upright (0, -1) becomes (sin, -cos).
  return {a.x * c - a.y * s, a.x * s + a.y * c, a.z};
}

engine::Vec3 deviceAcceleration() {
  const engine::Vec3 measured = engine::Input::acceleration();
  if (!engine::World::exists()) return measured;
  const VirtualTilt* tilt = engine::world().findSystem<VirtualTilt>();
  return tilt ? tilt->apply(measured) : measured;
}

}  // namespace game
