#include "elements/box_event.h"

#include <string_view>

#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace game {

using engine::Vec3;

namespace {

const Vec3 kUp(0, 1, 0), kDown(0, -1, 0), kLeft(-1, 0, 0), kRight(1, 0, 0);

}  // namespace

void BoxEvent::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "horizontal", horizontal);
  engine::field(v, "hitBox", hitBox);
  engine::field(v, "MC", MC);
  engine::field(v, "speed", speed);
  engine::field(v, "moveDir", moveDir);
  engine::field(v, "mass", mass);
  engine::field(v, "hitTrack", hitTrack);
  engine::field(v, "lm", lm);
}

void BoxEvent::start() {
  MC = engine::world().findWithTag("Player");
  speed = kPushSpeed;
  lm = engine::Layers::fromName("TrackJoint");
}

bool BoxEvent::InSlideOrientation() const {
  const int g = GravityCtrl::gravityDirection;
  const bool across = g == 0 || g == 2;
  return horizontal == across;
}

// The rays take the "TrackJoint" layer value as their length; the accepted hits are far
// shorter, so it never limits them. A ray for a "Track" stop looks only at the stops' layer:
// a stop inside a wall, a star or portal on the track, or the character between the box and
// the stop would otherwise be hit first and hide the stop, and the box would slide on through
// the wall and out of the level.
bool BoxEvent::rayFinds(Vec3 direction, const char* tag, float within) const {
  const std::string_view wanted(tag);
  const uint32_t mask = wanted == "Track" ? engine::Layers::mask({"TrackJoint"}) : engine::Layers::kAll;
  engine::RaycastHit hit;
  return engine::Physics::Raycast(transform().position(), direction, static_cast<float>(lm), mask, &hit) &&
         hit.object()->tag == wanted && hit.distance <= within;
}

void BoxEvent::move() {
  const float t = engine::Time::deltaTime();
  transform().translate(Vec3(moveDir.x * t, moveDir.y * t, 0));
}

void BoxEvent::update() {
  if (GravityCtrl::isRotating) {
    moveDir = engine::Vec2(0.0f);
    return;
  }
  const int g = GravityCtrl::gravityDirection;
  if (InSlideOrientation()) {
    if (hitTrack) {
      // Resting on a stop: only a stop above (the level turned over) lets it slide again.
      if (!rayFinds(kUp, "Track", kTrackReach)) {
        moveDir.x = 0;
        return;
      }
      hitTrack = false;
    } else if (rayFinds(kDown, "Track", kTrackReach)) {
      hitTrack = true;
      moveDir.x = 0;
      return;
    }
    moveDir.x = g == 0 || g == 1 ? mass : -mass;
    if (rayFinds(kDown, "PlayerBrick", kPlayerBrickReach)) {
      moveDir.x = 0;
      return;
    }
    move();
    return;
  }

  if (!hitBox) return;
  const engine::Object* character = MC.get();
  if (!character) return;
  const float cx = character->transform.position().x;
  const float bx = transform().position().x;
  const float vx = CharacterMovement::moveDirection.x;
  const bool flipped = g == 1 || g == 2;  // the box's own x points to world -x
  if (cx > bx && vx < 0) {
    if (rayFinds(kLeft, "Track", kTrackReach)) {
      hitBox = false;  // the end of the track ends the push until the character comes again
    } else {
      moveDir.x = flipped ? speed : -speed;
      move();
      hitTrack = false;
    }
  }
  if (cx < bx && vx > 0) {
    if (rayFinds(kRight, "Track", kTrackReach)) {
      hitBox = false;
    } else {
      moveDir.x = flipped ? -speed : speed;
      move();
      hitTrack = false;
    }
  }
}

bool IsBoxPart(const engine::Collider& c) {
  for (const engine::Object* o = &c.object(); o; o = o->parent())
    if (o->getComponent<BoxEvent>()) return true;
  return false;
}

// Only the character pushes: the box's own solid part and other boxes next to it do not.
void BoxEvent::onTriggerEnter(engine::Collider& other) {
  if (IsBoxPart(other)) return;
  if (GravityCtrl::isRotating) {
    hitBox = false;
    return;
  }
  if (InSlideOrientation()) return;
  hitBox = true;
  const engine::Object* character = MC.get();
  if (!character) return;
  const float cx = character->transform.position().x;
  const float bx = transform().position().x;
  const float vx = CharacterMovement::moveDirection.x;
  if (cx > bx && vx < 0) {
    CharacterStatus::moveStatus = "PushToLeft";
    CharacterStatus::pushingBox = true;
  }
  if (cx < bx && vx > 0) {
    CharacterStatus::moveStatus = "PushToRight";
    CharacterStatus::pushingBox = true;
  }
}

void BoxEvent::onTriggerExit(engine::Collider& other) {
  if (IsBoxPart(other)) return;
  hitBox = false;
  CharacterStatus::pushingBox = false;
}

}  // namespace game
