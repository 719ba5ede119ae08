#pragma once
// A box on a straight track. Turned so that its track lies across the level's gravity it is
// pushed by the character (push orientation); turned so that the track runs along gravity it
// slides by its own weight (slide orientation) until a "Track" stop or a "PlayerBrick" lies
// below it. It moves itself along its own x axis, never by physics, and finds the ends of its
// track with short rays along the world axes that see every layer.
//
// Orientation, with G the gravity direction: slide when `horizontal` and G is 0 or 2, or when
// not `horizontal` and G is 1 or 3; push otherwise. A box on an upright track is authored
// turned by 90 degrees about z with `horizontal` false.
#include "engine/physics/collider.h"

namespace game {

class BoxEvent : public engine::Component, public engine::TriggerHandler {
public:
  /// A stop counts when a ray finds it within this distance of the box's centre.
  static constexpr float kTrackReach = 0.52f;
  /// A sliding box rests on a "PlayerBrick" found within this distance below it.
  static constexpr float kPlayerBrickReach = 0.62f;
  /// The push speed, set before the first frame whatever was authored.
  static constexpr float kPushSpeed = 1.0f;

  bool horizontal = false;  // the track's orientation as authored (see the top of the file)
  bool hitBox = false;      // a push is under way
  engine::ObjectRef MC;     // the character, found before the first frame
  float speed = kPushSpeed;  // push speed, units per second
  engine::Vec2 moveDir{0.0f};  // this frame's velocity along the box's own axes
  float mass = 3;           // slide speed, units per second
  bool hitTrack = false;    // rests against a stop and does not slide
  int lm = 0;               // the layer value of "TrackJoint": the rays' length

  void visitFields(engine::FieldVisitor& v) override;

  /// Whether the box slides (rather than being pushed) in the current gravity direction.
  bool InSlideOrientation() const;

  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

protected:
  void start() override;
  void update() override;

private:
  bool rayFinds(engine::Vec3 direction, const char* tag, float within) const;
  void move();
};

/// Whether `c` belongs to a box on a track: its object or one of its ancestors carries a
/// `BoxEvent`. The box's solid part is a moving body, so trigger volumes see it as they see the
/// character; floor switches take it, and the volumes meant for the character ignore it.
bool IsBoxPart(const engine::Collider& c);

}  // namespace game
