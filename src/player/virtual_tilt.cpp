#include "player/virtual_tilt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "player/gravity_ctrl.h"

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

// Turning the device clockwise by the angle turns what it measures counter-clockwise in its own
// axes: upright (0, -1) becomes (sin, -cos).
engine::Vec3 turned(engine::Vec3 a, float degrees) {
  float s, c;
  sinCos(degrees, s, c);
  return {a.x * c - a.y * s, a.x * s + a.y * c, a.z};
}

// The quarter turns (0 to 3, clockwise from upright) that an acceleration stands nearest to.
int quarterOf(engine::Vec3 a) {
  const float degrees = glm::degrees(std::atan2(a.x, -a.y));
  return ((static_cast<int>(std::lround(degrees / 90.0f)) % 4) + 4) % 4;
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

void VirtualTilt::turn(int quarters) {
  // Where the level stands, in quarter turns from upright (direction 3 is upright, each right
  // turn one more), and how many quarters the device (the platform's reading, turned) is past it.
  const int level = (GravityCtrl::gravityDirection + 1) % 4;
  const int device = quarterOf(apply(engine::Input::acceleration()));
  int pending = ((device - level) % 4 + 4) % 4;
  if (pending == 3) pending = -1;
  // Half a turn off (the platform's own reading turned too): a press moves one quarter its way.
  if (pending == 2) pending = quarters > 0 ? -2 : 2;
  const int wanted = std::clamp(pending + quarters, -1, 1);
  target_ += 90.0f * static_cast<float>(wanted - pending);
}

void VirtualTilt::reset() { angle_ = target_ = 0; }

engine::Vec3 VirtualTilt::apply(engine::Vec3 a) const { return turned(a, target_); }

engine::Vec3 VirtualTilt::applyShown(engine::Vec3 a) const { return turned(a, angle_); }

namespace {

const VirtualTilt* virtualTilt() {
  return engine::World::exists() ? engine::world().findSystem<VirtualTilt>() : nullptr;
}

}  // namespace

engine::Vec3 deviceAcceleration() {
  const VirtualTilt* tilt = virtualTilt();
  return tilt ? tilt->apply(engine::Input::acceleration()) : engine::Input::acceleration();
}

engine::Vec3 shownDeviceAcceleration() {
  const VirtualTilt* tilt = virtualTilt();
  return tilt ? tilt->applyShown(engine::Input::acceleration()) : engine::Input::acceleration();
}

}  // namespace game
