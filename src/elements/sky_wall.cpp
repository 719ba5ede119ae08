#include "elements/sky_wall.h"

#include "elements/level_record.h"
#include "engine/anim/animator.h"
#include "player/character_status.h"

namespace game {

void SkyWall::visitFields(engine::FieldVisitor& v) { engine::field(v, "save", save); }

void SkyWall::start() { save = engine::world().findObjectOfType<SaveData>(); }

void SkyWall::onTriggerEnter(engine::Collider& other) {
  CharacterStatus::avoidInput = true;
  if (engine::Animator* a = other.object().getComponent<engine::Animator>()) a->SetBool("Death", true);
  Level* record = currentLevelRecord(save.get(), "sky wall death");
  if (!record) return;
  record->death += 1;
  writeSaveFile(*save);
}

}  // namespace game
