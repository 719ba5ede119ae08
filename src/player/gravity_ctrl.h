#pragma once
// Gravity turns. The gravity controller owns the gravity direction, watches the device
// acceleration every frame, decides when a tilt counts as a quarter turn, and runs the turn
// within that frame: it freezes the character (and the boss), has the level root turned by the
// RotateCtrl beside it, plays the screen effect and releases them again. It sits on the level
// root, the object tagged "Map".
//
// Gravity direction d (0 to 3; 3 is the level as authored): gravity pulls toward the angle
// 90 * d degrees in the level's own axes, and the level root stands at -90 * ((d + 1) mod 4).
// A right turn adds one (3 wraps to 0), a left turn takes one away (0 wraps to 3).
#include "engine/anim/animator.h"
#include "engine/core/world.h"

namespace game {

class GravityCtrl : public engine::Component {
public:
  // Device acceleration thresholds of a turn, in g (see the tilt test).
  static constexpr float kTurnFar = 0.75f;
  static constexpr float kTurnNear = 0.25f;

  // Program-wide state.
  static inline thread_local int gravityDirection = 3;
  /// True from the start of a turn to its end, both inside this component's frame step.
  static inline thread_local bool isRotating = false;
  /// The map root that the character belongs to (the object tagged "Map" at level start).
  static inline thread_local engine::ObjectRef currentMap;

  bool levelRotationEnabled = true;  // false: tilting never turns this level
  bool skyLevel = false;             // a floating level (set by the floating mover)
  engine::Ref<engine::Animator> rotateFX;  // the animator of GameUI's child "RotateFX"

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);
  /// The map root that the character is in: `currentMap`, else the level root (tagged "Map").
  static engine::Object* CurrentMap();
  /// The map section root that `o` lies under: its nearest parent that is a section root (the
  /// level root or one listed by the level's MapManager); CurrentMap() when it lies under none.
  static engine::Object* SectionOf(const engine::Object& o);

  /// One turn to the right: freeze, direction + 1, turn the level root, release.
  void RotateToRight();
  /// One turn to the left: freeze, direction - 1, turn the level root, release.
  void RotateToLeft();
  /// The freeze step of a turn: switches off the character's death test, collider and mover
  /// (and the boss and its collider) and plays the "RotateFX" screen effect.
  void DealRotation();
  /// The tilt test of one frame: turns when the device acceleration passes the thresholds of
  /// the current direction and nothing holds the level still.
  void TiltTest();

protected:
  void start() override;
  void update() override;
  void onDestroy() override;

private:
  void release();
  /// The active object tagged "Boss", or null.
  engine::Object* bossObject();

  engine::ObjectRef boss_;
  uint64_t bossLook_ = ~0ull;  // the world's structure version when boss_ was looked up
};

}  // namespace game
