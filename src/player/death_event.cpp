#include "player/death_event.h"


#include <limits>
#include <string>

#include "elements/level_record.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "flow/io_helper.h"
#include "flow/show_n_hide.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace game {

namespace {

// No level is taller than 9 units, so a fall this long has left the level (through a hole in
// its border) and will never land: it ends in death at once instead of falling forever.
constexpr float kFallOutOfLevel = 12.0f;

}  // namespace

void DeathEvent::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "save", save);
  engine::field(v, "previousHeight", previousHeight);
  engine::field(v, "presentHeight", presentHeight);
  engine::field(v, "deathHeight", deathHeight);
  engine::field(v, "gravityDir", gravityDir);
  engine::field(v, "dead", dead);
  engine::field(v, "runDeath", runDeath);
}

void DeathEvent::start() {
  save = engine::world().findObjectOfType<SaveData>();
  deadDead = false;
  gravityDir = 3;
  dead = false;
  previousHeight = presentHeight = transform().position().y;
}

void DeathEvent::update() {
  // The floating character (named "FloatingPlayer") never dies by falling.
  if (CharacterStatus::avoidInput || object().name != "Player" || runDeath) return;
  const float y = transform().position().y;
  // A level turn restarts the measurement where the character is.
  if (gravityDir != static_cast<float>(GravityCtrl::gravityDirection)) {
    previousHeight = presentHeight = y;
    gravityDir = static_cast<float>(GravityCtrl::gravityDirection);
  }
  if (!CharacterMovement::onGround) {
    presentHeight = y;
    if (presentHeight > previousHeight) previousHeight = presentHeight;
    if (presentHeight - previousHeight <= deathHeight) dead = true;
    if (presentHeight - previousHeight <= -kFallOutOfLevel) {
      deadDead = true;
      Death();
      return;
    }
  }
  // Jelly catches any fall, and a fall from the jelly counts from the jelly: a bounce off it
  // that never rests on it must not carry the long drop onto it over to the next landing.
  if (CharacterStatus::onJelly) {
    dead = false;
    previousHeight = presentHeight = y;
  }
  if (!CharacterMovement::onGround && !CharacterStatus::onIce) return;
  if (dead) {
    deadDead = true;
    Death();
  } else {
    previousHeight = presentHeight = y;
  }
}

void DeathEvent::RestartFall() {
  previousHeight = presentHeight = transform().position().y;
  dead = false;
}

void DeathEvent::Death() {
  CharacterStatus::avoidInput = true;
  runDeath = true;
  CharacterStatus::canMove = false;
  if (engine::Animator* a = getComponent<engine::Animator>()) a->SetBool("Death", true);

  // Only level scenes have a record to count the death in.
  Level* record = currentLevelRecord(save.get(), "death");
  if (!record) return;
  // A count already at the largest int stays there rather than wrapping to a negative one.
  if (record->death < std::numeric_limits<int>::max()) record->death += 1;
  writeSaveFile(*save);
}

void DeathEvent::ShowUIFail() {
  if (engine::Object* fail = engine::world().findWithTag("UIFail"))
    if (ShowNHide* panel = fail->getComponent<ShowNHide>()) panel->Show();
}

void DeathEvent::resetClassState() {
  deadDead = false;
}

void DeathEvent::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "deadDead", deadDead);
}

}  // namespace game
