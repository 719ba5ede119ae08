#include "elements/sky_wall.h"

#include "elements/box_event.h"
#include "elements/level_record.h"
#include "engine/anim/animator.h"
#include "player/character_status.h"
#include "player/death_event.h"

namespace game {

void SkyWall::visitFields(engine::FieldVisitor& v) { engine::field(v, "save", save); }

void SkyWall::start() { save = engine::world().findObjectOfType<SaveData>(); }

// A box carried into the wall on its track is no death: it would block the character's input.
void SkyWall::onTriggerEnter(engine::Collider& other) {
  if (IsBoxPart(other)) return;
  const bool character = other.object().tag == "Player";
  // A dead character drifting on through more walls has died once.
  if (character && DeathEvent::deadDead) return;
  CharacterStatus::avoidInput = true;
  if (character) {
    // It stops where it died, as at a spike.
    DeathEvent::deadDead = true;
    CharacterStatus::canMove = false;
  }
  if (engine::Animator* a = other.object().getComponent<engine::Animator>()) a->SetBool("Death", true);
  Level* record = currentLevelRecord(save.get(), "sky wall death");
  if (!record) return;
  record->death += 1;
  writeSaveFile(*save);
}

}  // namespace game
