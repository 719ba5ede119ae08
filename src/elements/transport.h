#pragma once
// A teleporter between the map sections of a level: the character entering it is placed at the
// destination (a direct child of the target section's root), that section becomes the current
// map, and the camera, the object tagged "RotationHelper" and the background move to it. A teleporter is used
// once; the destination's collider, when it has one, is switched on (arming a teleporter back).
#include "engine/physics/collider.h"

namespace game {

class Transport : public engine::Component, public engine::TriggerHandler {
public:
  /// The depth the camera is placed at.
  static constexpr float kCameraDepth = -10.0f;

  engine::ObjectRef destination;  // the arrival point, a direct child of the target section's root
  /// A teleport happened and the character has not left a teleporter's volume since: no
  /// teleporter sends it.
  static inline thread_local bool transported = false;

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
};

}  // namespace game
