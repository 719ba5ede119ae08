#pragma once
// The physics system: collision queries over the world's colliders (no dynamics) and the trigger
// events of collider.h. Reach it with `world().system<Physics>()`; the physics step runs in the
// frame's physics phase: it reads every collider's transform, finds the overlapping pairs and
// then delivers their trigger events.
//
//   RaycastHit hit;
//   if (Physics::Raycast(position, Vec3(0, -1, 0), 16.0f, groundMask, &hit) && hit.distance <= 0.51f) ...
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/layers.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"

namespace engine {

/// The nearest collider that a ray hit. Valid until the end of the frame; do not store it.
struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0.0f};   // world position of the hit
  Vec3 normal{0.0f};  // surface normal there, pointing out of the collider
  float distance = 0;  // from the ray's origin, world units

  Object* object() const { return collider ? &collider->object() : nullptr; }
};

class Physics : public System {
public:
  static constexpr Phase kPhase = Phase::Physics;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  Physics();
  ~Physics() override;
  void step() override;

  /// The nearest collider on a layer in `layerMask` that the ray from `origin` along `direction`
  /// (any length but zero) hits within `maxDistance`, on the current world. Triggers count;
  /// switched-off colliders, inactive objects and a collider that contains the origin do not.
  /// Fills `hit` when given and something was hit.
  static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                      uint32_t layerMask = Layers::kDefaultRaycast, RaycastHit* hit = nullptr);
  /// The same on this system's world.
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
               uint32_t layerMask = Layers::kDefaultRaycast, RaycastHit* hit = nullptr);

  /// Re-reads every collider's transform and fields now, for queries later in this frame that must
  /// see what moved since the last step (the physics step does this itself).
  void syncTransforms();
  /// Colliders switched on now.
  int colliderCount() const;

private:
  friend class Collider;
  friend class CharacterController;
  struct Impl;
  void attach(Collider& c);
  void detach(Collider& c);
  CollisionFlags move(CharacterController& cc, Vec3 displacement);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
