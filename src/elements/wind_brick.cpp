#include "elements/wind_brick.h"

#include <algorithm>
#include <cmath>

#include "elements/box_event.h"
#include "engine/anim/renderers.h"
#include "engine/physics/character_controller.h"
#include "player/character_float.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace game {

void WindBrick::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "inThisWind", inThisWind);
  engine::field(v, "firstChangePos", firstChangePos);
  engine::field(v, "windSpeed", windSpeed);
  engine::field(v, "adjustSpeed", adjustSpeed);
  engine::field(v, "MC", MC);
  engine::field(v, "pos1", pos1);
  engine::field(v, "pos2", pos2);
  engine::field(v, "gDir", gDir);
}

void WindBrick::start() {
  MC = engine::world().findWithTag("Player");
  // The orientation rule holds from the level's start, not only from its first turn.
  DealWithColliderWithDirection();
}

// The floating mover's velocity, which the wind writes; null without a floating character.
engine::Vec2* WindBrick::moverVelocity() const {
  engine::Object* character = MC.get();
  CharacterFloat* mover = character ? character->getComponent<CharacterFloat>() : nullptr;
  return mover ? &mover->moveDirection : nullptr;
}

// The character's last move along the stream ran into something at its side.
bool WindBrick::carryBlocked() const {
  engine::Object* character = MC.get();
  const engine::Vec2* v = moverVelocity();
  const auto* cc = character ? character->getComponent<engine::CharacterController>() : nullptr;
  return v && cc && v->x != 0 && engine::any(cc->collisionFlags(), engine::CollisionFlags::Sides);
}

// The stream carries the character; a box in it changes nothing.
void WindBrick::onTriggerEnter(engine::Collider& other) {
  if (IsBoxPart(other)) return;
  inThisWind = true;
  firstChangePos = false;
  CharacterStatus::inWind = true;
}

void WindBrick::onTriggerExit(engine::Collider& other) {
  if (IsBoxPart(other)) return;
  CharacterStatus::inWind = false;
  inThisWind = false;
  firstChangePos = false;
}

void WindBrick::update() {
  if (!CharacterStatus::inWind) {
    // Outside every stream no sideways drift survives.
    if (engine::Vec2* v = moverVelocity()) v->x = 0;
    adjustSpeed = 0;
  } else if (inThisWind) {
    if (const engine::Object* character = MC.get()) {
      const float y = character->transform.position().y;
      const float by = transform().position().y;
      if (std::fabs(y - by) <= kHeightReach) {
        if (carryBlocked()) {
          // A brick or box across the stream ends the carry where it stands: the character is
          // let go there and drifts on (or rests, and may turn) as if the stream ended.
          if (engine::Vec2* v = moverVelocity()) v->x = 0;
          CharacterStatus::inWind = false;
          inThisWind = false;
          firstChangePos = false;
          adjustSpeed = 0;
        } else {
          SetPlayerFloat();
        }
      } else if (firstChangePos) {
        SetPlayerHeight(pos1, pos2);
      } else {
        pos1 = y;
        pos2 = by;
        firstChangePos = true;
      }
    }
  }
  if (gDir != GravityCtrl::gravityDirection) DealWithColliderWithDirection();
}

void WindBrick::SetPlayerFloat() {
  const engine::Object* character = MC.get();
  engine::Vec2* v = moverVelocity();
  if (!character || !v) return;
  const float x = character->transform.position().x;
  const float bx = transform().position().x;
  if (x > bx) *v = engine::Vec2(windSpeed, 0);
  else if (x < bx) *v = engine::Vec2(-windSpeed, 0);
}

void WindBrick::SetPlayerHeight(float mcPos, float tragetPos) {
  engine::Object* character = MC.get();
  if (!character) return;
  if (engine::Vec2* v = moverVelocity()) v->y = 0;
  // Counted in frames: t steps by 0.05 a frame and reaches the brick's height after 20.
  const float t = std::clamp(adjustSpeed, 0.0f, 1.0f);
  adjustSpeed += kAdjustStep;
  const float x = character->transform.position().x;
  character->transform.setPosition(engine::Vec3(x, mcPos + (tragetPos - mcPos) * t, 0));
}

void WindBrick::DealWithColliderWithDirection() {
  const int g = GravityCtrl::gravityDirection;
  gDir = g;
  // The rotation is relative to the parent, so this is fixed as the brick was authored: a
  // quaternion z of a whole number is a brick turned by 0 or 180 degrees about the depth axis.
  const float z = transform().localRotation.z;
  const bool halfTurned = z == std::trunc(z);
  const bool blowing = ((g == 1 || g == 3) && halfTurned) || ((g == 0 || g == 2) && !halfTurned);
  engine::BoxCollider* stream = getComponent<engine::BoxCollider>();
  if (blowing) {
    const engine::Object* wind = object().findChild("Wind");
    const engine::MeshRenderer* look = wind ? wind->getComponent<engine::MeshRenderer>() : nullptr;
    if (look && look->enabled() && stream) stream->setEnabled(true);
    return;
  }
  if (stream) stream->setEnabled(false);
  // Switching the stream off reports no leave to this brick, so it lets the character go itself.
  if (inThisWind) {
    CharacterStatus::inWind = false;
    inThisWind = false;
  }
}

}  // namespace game
