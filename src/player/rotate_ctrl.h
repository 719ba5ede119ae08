#pragma once
// The geometry of a level turn, on the level root next to the gravity controller: it turns the
// root by a quarter turn about the view axis (and the object tagged "Scene" with it), turns the
// character and the rope bricks back upright, switches the touch panels to the new orientation
// and snaps the character (and the boss) onto the level's grid. Every frame it keeps the
// character attached to the current map root unless a rope brick or a lift platform carries it.
#include <vector>

#include "engine/core/world.h"

namespace game {

class RotateCtrl : public engine::Component {
public:
  /// Lifts the character by this much at a snap, so it rests on the new floor (world units).
  static constexpr float kSnapLift = 0.05f;
  /// Lowers the floating character by this much at a snap.
  static constexpr float kFloatSnapDrop = 0.1f;

  std::vector<engine::ObjectRef> ropeBrick;  // the level's rope bricks; may be empty
  engine::ObjectRef MC;    // the character (tagged "Player"), found at start
  engine::ObjectRef boss;  // the object tagged "Boss", when the level has one

  void visitFields(engine::FieldVisitor& v) override;

  /// Turns the level root a quarter turn clockwise (-90 degrees about z); called by the gravity
  /// controller after it has changed the gravity direction.
  void RotateToRight();
  /// Turns the level root a quarter turn counter-clockwise (+90 degrees about z).
  void RotateToLeft();
  /// The grid snap: stops the character's horizontal speed and places it (unless it rides a
  /// rope) and the boss on the grid of the current gravity direction.
  void LocateCharacter();
  /// The grid coordinate for a world x: whole numbers (halves down) for directions 0 and 2, odd
  /// halves for directions 1 and 3.
  static float SnapX(float x, int gravityDirection);
  /// Whether the character rides a lift now: a platform it stands on is its parent.
  static bool ridesLift(const engine::Object& character);

protected:
  void start() override;
  void update() override;

private:
  void turn(float levelDegrees);
};

}  // namespace game
