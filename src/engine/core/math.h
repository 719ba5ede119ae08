#pragma once
// Vector and rotation types used across the engine: GLM, with Euler angles in degrees applied
// about z, then x, then y (the order that scene files and animation curves are written in).
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
/// RGBA colour, components 0..1.
using Color = glm::vec4;

/// Rotation from Euler angles in degrees: z first, then x, then y (about the parent's axes).
Quat quatFromEuler(Vec3 degrees);
/// Euler angles in degrees, each in [0, 360), that `quatFromEuler` turns back into `q`.
Vec3 eulerFromQuat(const Quat& q);
/// Rotation of `degrees` about `axis` (need not be normalised).
Quat quatAngleAxis(float degrees, Vec3 axis);

}  // namespace engine
