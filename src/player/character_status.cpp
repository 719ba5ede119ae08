#include "player/character_status.h"

#include "engine/physics/physics.h"

namespace game {

void CharacterStatus::visitFields(engine::FieldVisitor& v) { game::field(v, "lm", lm); }

void CharacterStatus::resetClassState() {
  onIce = onRope = onJelly = hitSpike = pushingBox = inWind = onLift = avoidInput = false;
  canMove = rotateLand = true;
  moveStatus = "Idle";
}

void CharacterStatus::start() { resetClassState(); }

void CharacterStatus::update() { OnJellyJudgement(); }

void CharacterStatus::OnJellyJudgement() {
  // The flag holds only while the jelly is close: once the character has left it (walked off
  // its edge, jumped, or the level turned under it) a fall is measured like any other.
  engine::RaycastHit hit;
  onJelly = engine::Physics::Raycast(transform().position(), engine::Vec3(0, -1, 0), kJellyRay, lm.bits(), &hit) &&
            hit.distance <= kJellyReach && hit.object()->tag == "Jelly";
}

void CharacterStatus::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "onIce", onIce);
  engine::field(v, "onRope", onRope);
  engine::field(v, "onJelly", onJelly);
  engine::field(v, "hitSpike", hitSpike);
  engine::field(v, "pushingBox", pushingBox);
  engine::field(v, "inWind", inWind);
  engine::field(v, "canMove", canMove);
  engine::field(v, "rotateLand", rotateLand);
  engine::field(v, "onLift", onLift);
  engine::field(v, "avoidInput", avoidInput);
  engine::field(v, "moveStatus", moveStatus);
}

}  // namespace game
