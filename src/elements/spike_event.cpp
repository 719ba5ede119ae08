#include "elements/spike_event.h"

#include <string>

#include "elements/boss_event.h"
#include "elements/level_record.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "player/character_status.h"

namespace game {

namespace {

void setDeath(engine::Object& victim) {
  if (engine::Animator* a = victim.getComponent<engine::Animator>()) a->SetBool("Death", true);
}

}  // namespace

void SpikeEvent::visitFields(engine::FieldVisitor& v) { engine::field(v, "save", save); }

void SpikeEvent::start() { save = engine::world().findObjectOfType<SaveData>(); }

void SpikeEvent::onTriggerEnter(engine::Collider& other) {
  engine::Object& victim = other.object();
  if (victim.tag == "Player") {
    CharacterStatus::canMove = false;
    CharacterStatus::hitSpike = true;
    setDeath(victim);
  } else if (victim.tag == "Boss") {
    // The character stops with the boss.
    CharacterStatus::canMove = false;
    setDeath(victim);
    BossEvent::bossDie = true;
  } else {
    return;
  }
  // The death is in the file before the death animation has played a frame.
  Level* record = currentLevelRecord(save.get(), "spike death");
  if (!record) return;
  record->death += 1;
  writeSaveFile(*save);
  engine::Log::info(std::to_string(record->death));
}

}  // namespace game
