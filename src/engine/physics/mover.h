#pragma once
// Move and slide for an upright capsule, as a plain function over an injected world query, so it
// runs the same against the physics world and against a test's hand-made surfaces.
// Internal to the physics module.
#include "engine/physics/character_controller.h"
#include "engine/physics/geometry.h"

namespace engine {

/// What the mover asks of the world. Which colliders block (not triggers, not the mover itself)
/// is the query's business.
class MoverWorld {
public:
  virtual ~MoverWorld() = default;
  /// The first blocking contact of `c` moved by `motion` (see geometry::sweep), or false.
  virtual bool sweep(const geometry::Capsule& c, const geometry::DVec3& motion, geometry::Hit& hit) const = 0;
  /// The deepest overlap of `c` with a blocking shape: its depth (> 0) and the way out; false
  /// when `c` overlaps nothing.
  virtual bool deepestOverlap(const geometry::Capsule& c, double& depth, geometry::DVec3& out) const = 0;
};

struct MoverSettings {
  double skin = 0.08;               // gap kept to surfaces
  double minWalkableNormalY = 0.7071;  // cos(slope limit): flatter surfaces may be climbed by sliding
};

struct MoveOutcome {
  geometry::DVec3 center{0.0};
  CollisionFlags flags = CollisionFlags::None;
};

/// Moves capsule `c` by `displacement`: first out of shallow overlaps, then along the
/// displacement, stopping `skin` short of what blocks it and sliding along it for the rest.
MoveOutcome moveAndSlide(const MoverWorld& world, geometry::Capsule c, const geometry::DVec3& displacement,
                         const MoverSettings& settings);

}  // namespace engine
