/*
 * Polls the character's shared ground state each frame and drops the on-ice flag; it never sets
 * that flag.
 */
#include "elements/ice_event.h"

#include "player/character_movement.h"
#include "player/character_status.h"

namespace game {

void IceEvent::visitFields(engine::FieldVisitor& v) { engine::field(v, "mc", mc); }

void IceEvent::start() { mc = engine::world().findWithTag("Player"); }

void IceEvent::update() {
  if (!CharacterMovement::onGround) CharacterStatus::onIce = false;
}

}  // namespace game
