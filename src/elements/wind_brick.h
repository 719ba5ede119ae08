#pragma once
// A wind brick of the floating levels: a character entering its stream is drawn to the brick's
// height over 20 frames, then carried sideways, away from the brick, at `windSpeed`. The stream
// is this object's box collider; the child "Brick" shows the brick, the child "Wind" the stream
// (its renderer is enabled exactly while the wind is on, and its first child is shown with it).
// A change of gravity direction switches the stream off unless the brick lies in the one
// orientation in which it blows. A brick or box across the stream ends the carry where the
// character meets it.
#include "engine/physics/collider.h"

namespace game {

class WindBrick : public engine::Component, public engine::TriggerHandler {
public:
  /// The character counts as at the brick's height within this distance.
  static constexpr float kHeightReach = 0.05f;
  /// The pull's progress per frame: it reaches the brick's height after 20 frames.
  static constexpr float kAdjustStep = 0.05f;

  bool inThisWind = false;      // the character is inside this brick's stream
  bool firstChangePos = false;  // pos1 and pos2 have been taken for this visit
  float windSpeed = 1.8f;       // sideways speed given to the character, units per second
  float adjustSpeed = 0;        // progress of the pull, 0 to 1 and beyond
  engine::ObjectRef MC;         // the character, found before the first frame
  float pos1 = 0;               // the character's world y when the pull started
  float pos2 = 0;               // the brick's world y when the pull started
  int gDir = 3;                 // the gravity direction the brick last adapted to

  void visitFields(engine::FieldVisitor& v) override;

  /// Carries the character sideways, away from the brick (nothing when their x are equal).
  void SetPlayerFloat();
  /// One frame of the pull from height `mcPos` to `tragetPos`.
  void SetPlayerHeight(float mcPos, float tragetPos);
  /// Adapts the stream to a new gravity direction: on (if the wind is on) in the blowing
  /// orientation, off otherwise, dropping the character out of it.
  void DealWithColliderWithDirection();

  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

protected:
  void start() override;
  void update() override;

private:
  engine::Vec2* moverVelocity() const;
  bool carryBlocked() const;
};

}  // namespace game
