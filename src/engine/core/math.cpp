#include "engine/core/math.h"

#include <cmath>

namespace engine {

Quat quatFromEuler(Vec3 d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

static float wrapDegrees(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // fmod of a value just below 0 can round to exactly 360.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

Vec3 eulerFromQuat(const Quat& q) {
  // M = Ry * Rx * Rz; GLM matrices are column-major, so m[c][r] is row r, column c.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: z is folded into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

Quat quatAngleAxis(float degrees, Vec3 axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

}  // namespace engine
