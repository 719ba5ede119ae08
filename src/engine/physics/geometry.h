#pragma once
// Exact ray, sweep and distance tests for the two collider shapes: oriented boxes and capsules
// that stand along world y. Bullet's broadphase finds the candidates; these say where a ray or a
// moving capsule first touches one, in double precision, so that a ground ray from 0.45 units
// above a floor reads 0.45 and a capsule resting on a row of tiles stays at one height.
// Internal to the physics module.
#include <glm/glm.hpp>

namespace engine::geometry {

using DVec3 = glm::dvec3;

/// An oriented box: a centre, three orthonormal axes and the half extent along each.
struct Box {
  DVec3 center{0.0};
  DVec3 axis[3] = {DVec3(1, 0, 0), DVec3(0, 1, 0), DVec3(0, 0, 1)};
  DVec3 half{0.5};
};

/// A capsule along world y: the end spheres' centres lie `halfSegment` above and below `center`.
struct Capsule {
  DVec3 center{0.0};
  double halfSegment = 0;
  double radius = 0.5;
};

/// Where a ray or sweep first touches a shape: `t` (ray: distance along a unit direction;
/// sweep: fraction of the motion) and the surface normal there, pointing out of the shape.
struct Hit {
  double t = 0;
  DVec3 normal{0.0};
};

/// Whether `p` lies inside the shape or on its surface.
bool contains(const Box& box, const DVec3& p);
bool contains(const Capsule& capsule, const DVec3& p);

/// Where the ray `origin + t * dir` (unit `dir`, 0 <= t <= tMax) enters the shape; false when it
/// misses or starts inside the shape.
bool raycast(const Box& box, const DVec3& origin, const DVec3& dir, double tMax, Hit& hit);
bool raycast(const Capsule& capsule, const DVec3& origin, const DVec3& dir, double tMax, Hit& hit);

/// The signed distance between `c` and the shape (negative when they overlap) and the direction
/// that moves `c` away from it.
double distance(const Capsule& c, const Box& box, DVec3& normal);
double distance(const Capsule& c, const Capsule& other, DVec3& normal);

/// The first contact of `c` moved by `motion` with the shape (`t` in 0..1). A capsule that
/// already touches or overlaps the shape gets t = 0 when the motion goes further in, and no hit
/// when it goes away or along.
bool sweep(const Capsule& c, const DVec3& motion, const Box& box, Hit& hit);
bool sweep(const Capsule& c, const DVec3& motion, const Capsule& other, Hit& hit);

}  // namespace engine::geometry
