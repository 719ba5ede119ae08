/*
 * Turns a downward ray test into either rest or a growing fall velocity, which the character
 * controller then applies scaled by frame time. The start step finds that controller and clears
 * the shared death flag, which later stops the movement.
 */
#include "elements/boss_event.h"

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "flow/show_n_hide.h"
#include "flow/ui_manager.h"
#include "player/character_movement.h"
#include "player/character_status.h"

namespace game {

thread_local bool BossEvent::bossDie = false;

void BossEvent::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "gravity", gravity);
  game::field(v, "lm", lm);
  engine::field(v, "moveDirection", moveDirection);
  engine::field(v, "controller", controller);
  engine::field(v, "onGround", onGround);
  engine::field(v, "mc", mc);
}

void BossEvent::start() {
  mc = engine::world().findWithTag("Player");
  controller = getComponent<engine::CharacterController>();
  bossDie = false;
}

// A held frame returns before moveDirection changes, so an interrupted fall resumes at the speed
// it had.
void BossEvent::update() {
  // The boss holds still with the character; a character object of another name does not hold it.
  if (engine::Object* character = mc.get(); character && character->name == "Player")
    if (CharacterStatus::avoidInput || UIManager::UIShown || !CharacterStatus::canMove) return;

  const float t = engine::Time::deltaTime();
  engine::RaycastHit hit;
  // The ray looks 5 units down, but a hit at 2 still counts as falling, since only 0.53 or less
  // holds the boss.
  if (engine::Physics::Raycast(transform().position(), engine::Vec3(0, -1, 0), kGroundRay, lm.bits(), &hit) &&
      hit.distance <= kGroundReach) {
    onGround = true;
    moveDirection = engine::Vec3(0.0f);
  } else {
    onGround = false;
    CharacterMovement::canRotate = false;
    // From rest, with gravity 8 and frames of 0.02 s, y goes to -0.16, then -0.32, until ground
    // zeroes it.
    moveDirection.y -= gravity * t;
  }
  if (engine::Object* player = engine::world().findWithTag("Player"))
    transform().setRotation(player->transform.rotation());
  // Tested last, so a dead boss still updates onGround and its rotation but no longer moves.
  if (bossDie) return;
  if (engine::CharacterController* cc = controller.get()) cc->Move(moveDirection * t);
}

void BossEvent::ShowUIFail() {
  if (engine::Object* fail = engine::world().findWithTag("UIFail"))
    if (ShowNHide* panel = fail->getComponent<ShowNHide>()) panel->Show();
}

void BossEvent::resetClassState() {
  bossDie = false;
}

void BossEvent::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "bossDie", bossDie);
}

}  // namespace game
