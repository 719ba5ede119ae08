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
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(transform().position(), engine::Vec3(0, -1, 0), kJellyRay, lm.bits(), &hit)) return;
  if (hit.distance > kJellyReach) return;
  onJelly = hit.object()->tag == "Jelly";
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
