#pragma once
// The character controller: a capsule that stands along world y whatever its object's rotation,
// moved by a displacement. It slides along walls, floors and ceilings, never passes through a
// collider that is not a trigger, and keeps `skinWidth` of air between itself and what it rests
// against, which is also what lets it glide over a floor of separate tiles without catching on
// their edges. It ignores colliders on its own object and its children. Surfaces steeper than
// `slopeLimit` cannot be climbed by sliding: with the default 45 degrees a ledge higher than about
// 0.3 of the radius stops it, a lower one is slid over on the capsule's rounded bottom. A move
// first pushes the capsule out of colliders that came to overlap it by less than its radius.
//
// For ray casts and trigger volumes it is a collider like the others (never a trigger itself); a
// move updates it at once, so later queries in the frame see the capsule where it went.
#include <cstdint>

#include "engine/physics/collider.h"

namespace engine {

/// Which sides of the capsule touched something during a move.
enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
/// Whether `flags` has any of the sides in `which`.
constexpr bool any(CollisionFlags flags, CollisionFlags which) { return (flags & which) != CollisionFlags::None; }

class CharacterController : public Collider {
public:
  float radius = 0.5f;  // world units, scaled by the larger of the object's x and z scale
  float height = 2.0f;  // end to end, at least 2 * radius; scaled by the object's y scale
  Vec3 center{0.0f};    // the capsule's centre in the object's local space
  float skinWidth = 0.08f;   // the gap kept to surfaces, world units
  float slopeLimit = 45.0f;  // degrees: steeper surfaces are walls

  void visitFields(FieldVisitor& v) override;
  bool isTriggerVolume() const override { return false; }
  bool isBody() const override { return true; }

  /// Moves the object by `displacement` (world units), sliding along what blocks it; returns the
  /// sides that touched something. Does nothing (returns None) while switched off or inactive.
  CollisionFlags Move(Vec3 displacement);
  /// Whether the last move touched something below.
  bool isGrounded() const { return any(flags_, CollisionFlags::Below); }
  /// The sides touched during the last move.
  CollisionFlags collisionFlags() const { return flags_; }

private:
  CollisionFlags flags_ = CollisionFlags::None;
};

}  // namespace engine
