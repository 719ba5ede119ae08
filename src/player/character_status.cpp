/*
 * Resets the program-wide flags once at start, because static values outlive a level, then casts a
 * ray toward world down every frame to update onJelly.
 */
#include "player/character_status.h"

#include "engine/physics/physics.h"

namespace game {

void CharacterStatus::visitFields(engine::FieldVisitor& v) { game::field(v, "lm", lm); }

void CharacterStatus::ResetLevelState() {
  onIce = onRope = onJelly = hitSpike = pushingBox = inWind = onLift = avoidInput = false;
  canMove = rotateLand = true;
  moveStatus = "Idle";
}

void CharacterStatus::start() { ResetLevelState(); }

void CharacterStatus::update() { OnJellyJudgement(); }

void CharacterStatus::OnJellyJudgement() {
  engine::RaycastHit hit;
  // A miss returns with onJelly unchanged, so it stays true through a bounce until other ground
  // comes within reach.
  if (!engine::Physics::Raycast(transform().position(), engine::Vec3(0, -1, 0), kJellyRay, lm.bits(), &hit)) return;
  if (hit.distance > kJellyReach) return;
  onJelly = hit.object()->tag == "Jelly";
}

}  // namespace game
