#pragma once
// Colliders: the shapes that ray casts hit, that character controllers are blocked by and that
// trigger volumes watch. A collider takes part while it is enabled on an active object; switching
// it off is the component's own enabled state. It uses its object's layer (core/layers.h) and
// follows its object's world transform (moved, re-parented, turned, scaled): the physics step
// reads every collider's transform and fields anew, and a collider re-reads them when it is
// switched on. Queries between two steps see colliders where the last step (or
// `Physics::syncTransforms`) found them.
//
// Trigger events. A trigger volume (a box with `isTrigger`) reports overlaps with moving bodies:
// character controllers and kinematic boxes (a kinematic trigger reports every collider it
// overlaps). Two colliders overlap when they interpenetrate; touching faces do not count, nor do
// two colliders of one object, nor a kinematic box and a volume of an object above it (a part
// inside its own volume). For each pair, after each physics step:
//   onTriggerEnter  in the first step in which they overlap
//   onTriggerStay   in every later step in which they still overlap
//   onTriggerExit   in the first step in which they no longer overlap, or in which either of
//                   them is switched off, on an inactive object, or destroyed (marked for
//                   destruction before the step, or destroyed by a handler of that step).
// Leaves come first in a step, then enters, then stays. Events go to every component (enabled
// or not) that implements `TriggerHandler` on the objects of both colliders, each told of the
// other collider. A leave caused by switching off, deactivating or destroying one side is told
// only to the side that is still there. A collider switched off and on again between two steps
// has not left. One destroyed by a handler gets no more enters or stays in that step. One
// destroyed by a scene load is forgotten without a leave.
#include "engine/core/world.h"

namespace engine {

class Physics;

/// A collision shape on an object: a box, or the capsule of a character controller.
class Collider : public Component {
public:
  /// Trigger volumes report overlaps and block nothing (rays still report them).
  virtual bool isTriggerVolume() const = 0;
  /// Moving bodies (character controllers, kinematic boxes) are what trigger volumes report.
  virtual bool isBody() const = 0;
  /// Enabled on an active object that is not marked for destruction: hit by rays, blocking.
  bool isPresent() const;

protected:
  void onEnable() override;
  void onDisable() override;

private:
  friend class Physics;
  int proxy_ = -1;  // the physics system's entry while switched on
};

/// A box collider, centred at `center` in its object's local space.
class BoxCollider : public Collider {
public:
  Vec3 center{0.0f};
  Vec3 size{1.0f};  // edge lengths in the object's local units
  bool isTrigger = false;
  /// A box that moves (pushed, carried) and should get trigger events like a character does.
  bool kinematic = false;

  void visitFields(FieldVisitor& v) override;
  bool isTriggerVolume() const override { return isTrigger; }
  bool isBody() const override { return kinematic; }
};

/// Trigger callbacks, for components on an object with colliders (see the top of this file).
/// `other` is valid for the duration of the call; keep a `Ref<Collider>` to hold on to it.
class TriggerHandler {
public:
  virtual ~TriggerHandler() = default;
  /// `other` began to overlap one of this object's colliders in this physics step.
  virtual void onTriggerEnter(Collider& other) {}
  /// `other` still overlaps, in a step after the one that reported its enter.
  virtual void onTriggerStay(Collider& other) {}
  /// `other` no longer overlaps, or one of the two was switched off, deactivated or destroyed.
  virtual void onTriggerExit(Collider& other) {}
};

}  // namespace engine
