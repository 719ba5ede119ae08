#include "engine/physics/mover.h"

#include <algorithm>

namespace engine {
namespace {

using geometry::DVec3;

constexpr int kMaxSlides = 6;   // sweeps per move: enough for a corner of three planes and some slack
constexpr int kMaxPushes = 4;   // overlaps resolved before a move
constexpr double kMinMove = 1e-9;
constexpr double kSideNormalY = 1e-3;  // contact normals with less upward or downward lean are sides
constexpr double kEps = 1e-12;

CollisionFlags classify(const DVec3& n) {
  if (n.y > kSideNormalY) return CollisionFlags::Below;
  if (n.y < -kSideNormalY) return CollisionFlags::Above;
  return CollisionFlags::Sides;
}

DVec3 clip(const DVec3& v, const DVec3& n) { return v - n * glm::dot(v, n); }

}  // namespace

MoveOutcome moveAndSlide(const MoverWorld& world, geometry::Capsule c, const DVec3& displacement,
                         const MoverSettings& settings) {
  MoveOutcome out;
  // A collider that moved into the capsule since its last move (or a capsule placed into one)
  // pushes it out first. Deep overlaps are left alone: pushing out of them could go through a wall.
  for (int i = 0; i < kMaxPushes; ++i) {
    double depth = 0;
    DVec3 way;
    if (!world.deepestOverlap(c, depth, way) || depth > c.radius) break;
    c.center += way * (depth + settings.skin);
    out.flags = out.flags | classify(way);
  }

  DVec3 remaining = displacement;
  DVec3 planes[kMaxSlides];
  int planeCount = 0;
  for (int i = 0; i < kMaxSlides; ++i) {
    const double len = glm::length(remaining);
    if (len < kMinMove) break;
    // The sweep looks a skin width further than the move, so that a move ending just short of a
    // surface still stops a skin away from it.
    const DVec3 dir = remaining / len;
    const double reach = len + settings.skin;
    geometry::Hit hit;
    double travel = len;
    if (world.sweep(c, dir * reach, hit)) {
      // Stop where the gap along the normal is the skin width (or stay, if it is already less).
      const double approach = -glm::dot(dir, hit.normal);
      travel = approach > 0 ? std::clamp(hit.t * reach - settings.skin / approach, 0.0, len) : 0.0;
    }
    if (travel >= len) {
      c.center += remaining;
      break;
    }
    const DVec3 n = hit.normal;
    out.flags = out.flags | classify(n);
    c.center += dir * travel;
    remaining = dir * (len - travel);

    DVec3 plane = n;
    DVec3 slid = clip(remaining, n);
    // Sliding up a surface too steep to walk (a wall's top edge, say) would climb it: slide as if
    // it were upright instead.
    if (n.y > 0 && n.y < settings.minWalkableNormalY && slid.y > std::max(remaining.y, 0.0) + kEps) {
      const DVec3 flat(n.x, 0, n.z);
      if (glm::length(flat) > 1e-9) {
        plane = glm::normalize(flat);
        slid = clip(remaining, plane);
      }
    }
    // Sliding into an earlier plane: follow the crease between the two, or stop in a corner.
    for (int j = 0; j < planeCount; ++j) {
      if (glm::dot(slid, planes[j]) >= -kEps) continue;
      const DVec3 crease = glm::cross(plane, planes[j]);
      const double cl = glm::length(crease);
      if (cl < 1e-9) {
        slid = DVec3(0.0);
        break;
      }
      slid = (crease / cl) * glm::dot(slid, crease / cl);
      for (int k = 0; k < planeCount; ++k)
        if (k != j && glm::dot(slid, planes[k]) < -kEps) slid = DVec3(0.0);
      break;
    }
    planes[planeCount++] = plane;
    // Stop pushing into surfaces rather than slide back against the requested direction, which
    // jitters in corners.
    if (glm::dot(slid, displacement) <= kEps) break;
    remaining = slid;
  }
  out.center = c.center;
  return out;
}

}  // namespace engine
