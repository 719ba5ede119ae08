/*
 * Turns the steering flags, ground rays and gravity into one velocity per frame. The order in
 * update matters: the ground test sets onGround or onIce, the walking, sliding or falling block
 * rewrites moveDirection, HitDown may override its vertical part, and the controller moves last.
 * The velocity is static, so it carries over between frames and CharacterLook can read it without
 * a reference.
 */
#include "player/character_movement.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "flow/ui_manager.h"
#include "player/character_status.h"
#include "player/death_event.h"
#include "player/gravity_ctrl.h"
#include "player/move_panel_manager.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

CharacterMovement* CharacterMovement::Instance() { return dynamic_cast<CharacterMovement*>(instance.getBase()); }

void CharacterMovement::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "moveSpeed", moveSpeed);
  engine::field(v, "slideSpeed", slideSpeed);
  engine::field(v, "jumpSpeed", jumpSpeed);
  engine::field(v, "gravity", gravity);
  engine::field(v, "hitDown", hitDown);
  engine::field(v, "dust", dust);
  engine::field(v, "jumpSound", jumpSound);
  game::field(v, "lm", lm);
  engine::field(v, "controller", controller);
  engine::field(v, "mAni", mAni);
  engine::field(v, "foot", foot);
  engine::field(v, "gDir", gDir);
  engine::field(v, "jumpDelay", jumpDelay);
  engine::field(v, "edgeLeft", edgeLeft);
  engine::field(v, "edgeRight", edgeRight);
}

void CharacterMovement::awake() { instance = this; }

void CharacterMovement::onDestroy() {
  // A newer component may already have registered itself in awake by the time this one goes; the
  // test keeps that registration.
  if (instance.getBase() == this) instance = nullptr;
}

void CharacterMovement::start() {
  moveDirection = Vec2(0.0f);
  controller = getComponent<engine::CharacterController>();
  mAni = getComponent<engine::Animator>();
  death_ = getComponent<DeathEvent>();
  // Starting from the current direction keeps the first update from taking it for a turn and
  // skipping its move.
  gDir = GravityCtrl::gravityDirection;
  foot = object().findChild("Foot");
}

void CharacterMovement::update() {
  if (CharacterStatus::avoidInput || UIManager::UIShown || !CharacterStatus::canMove) return;
  // The level turned since the last frame: this frame moves nothing.
  if (gDir != GravityCtrl::gravityDirection) {
    gDir = GravityCtrl::gravityDirection;
    canRotate = false;
    return;
  }

  const MovePanelManager* panels = MovePanelManager::Instance();
  const bool jump = panels && panels->jump;
  const int moveDir = panels ? panels->moveDir : 0;

  OnGroundJudgement();
  const bool dead = death_ && death_->dead;
  Vec2& v = moveDirection;

  if (onGround && !dead) {
    // This must come before Jump, which writes the upward speed into the same field. The airborne
    // block is skipped in this frame, so a jump starts with the full jumpSpeed.
    v.y = 0;
    if (moveDir != 0) {
      v.x = moveSpeed * static_cast<float>(moveDir);
    } else {
      v.x = 0;
      canRotate = true;
    }
    if (jump) Jump();
  }
  if (onGround && dead) v = Vec2(0.0f);

  if (CharacterStatus::onIce && !dead) {
    v.y = 0;
    if (v.x != 0) {
      // A slide keeps its direction whatever the input; only a wall ahead stops it.
      v.x = v.x > 0 ? slideSpeed : -slideSpeed;
      const Vec3 at = transform().position();
      if (v.x > 0 && wallWithin(at, 1, kIceWallReach)) v = Vec2(0.0f);
      if (v.x < 0 && wallWithin(at, -1, kIceWallReach)) v = Vec2(0.0f);
    } else if (moveDir != 0) {
      v.x = moveDir > 0 ? slideSpeed : -slideSpeed;
    }
    if (jump) Jump();
  }

  if (!onGround && !CharacterStatus::onIce && !dead) {
    canRotate = false;
    // With the defaults a jump leaves at 6 and loses 18 per second, so it peaks after about a
    // third of a second, roughly 1 unit up. A fall already marked deadly skips this block and
    // gains no more speed.
    v.y -= gravity * engine::Time::deltaTime();
    // Between a level turn and the next landing the character cannot steer.
    if (moveDir != 0 && CharacterStatus::rotateLand) v.x = moveSpeed * static_cast<float>(moveDir);
    if (moveDir == 0) {
      v.x = 0;
      if (v.y < 0) {
        // Falling beside a wall pushes the character off it, the right wall first.
        const Vec3 from = foot ? foot->transform.position() : transform().position();
        if (wallWithin(from, 1, kWallPushReach)) v.x = -moveSpeed;
        else if (wallWithin(from, -1, kWallPushReach)) v.x = moveSpeed;
      }
    }
  }

  if (v.x != 0 || v.y != 0) canRotate = false;
  // The limit is on the squared speed: 1e-10 stands for a speed of 1e-5. A jump taken in this
  // frame has a vertical speed, which keeps canRotate false.
  if ((onGround || CharacterStatus::onIce) && v.x * v.x + v.y * v.y < 1e-10f) canRotate = true;
  if (v.y != 0) HitDown();

  const float dt = engine::Time::deltaTime();
  if (engine::CharacterController* cc = controller.get()) cc->Move(Vec3(v.x * dt, v.y * dt, 0));
  if (engine::Animator* a = mAni.get()) {
    a->SetBool("Grounded", true);
    a->SetFloat("Speed", v.x);
  }
}

bool CharacterMovement::wallWithin(Vec3 from, float dx, float reach) const {
  return engine::Physics::Raycast(from, Vec3(dx, 0, 0), reach, lm.bits());
}

void CharacterMovement::OnGroundJudgement() {
  engine::RaycastHit hit;
  // The ray reaches far, but only a hit 0.45 to 0.51 away is standing: a floor at 0.6 still counts
  // as air, and so does one at 0.4.
  if (engine::Physics::Raycast(transform().position(), Vec3(0, -1, 0), kGroundRay, lm.bits(), &hit) &&
      hit.distance >= kStandMin && hit.distance <= kStandMax) {
    CharacterStatus::rotateLand = true;
    const bool ice = hit.object()->tag == "Ice";
    CharacterStatus::onIce = ice;
    onGround = !ice;
    return;
  }
  // rotateLand is left alone, so air steering regained by a landing lasts through later jumps
  // until something clears it.
  onGround = false;
  CharacterStatus::onIce = false;
}

void CharacterMovement::Jump() {
  moveDirection.y = jumpSpeed;
  const int frame = static_cast<int>(engine::Time::frameCount());
  if (jumpDelay == 0) {
    playJumpEffects();
    jumpDelay = frame;
  }
  // After a first jump at frame 100 the difference here is 0, so the effects do not play twice; a
  // jump at 119 is silent and one at 120 plays them.
  if (frame - jumpDelay >= kJumpEffectFrames) {
    playJumpEffects();
    jumpDelay = frame;
  }
}

void CharacterMovement::playJumpEffects() {
  if (engine::ParticleEffect* d = dust.get()) d->Play();
  if (engine::AudioSource* s = jumpSound.get()) s->Play();
}

void CharacterMovement::HitDown() {
  if (!engine::Physics::Raycast(transform().position(), Vec3(0, 1, 0), kCeilingReach, lm.bits())) return;
  onGround = false;
  moveDirection.y = -hitDown;
  // Bumping a ceiling takes the character off whatever carried it (a lift, say).
  if (engine::Object* map = GravityCtrl::CurrentMap()) transform().setParent(map);
}

void CharacterMovement::DecideMoveDir(const engine::Touch& touch) {
  const int d = GravityCtrl::gravityDirection;
  float& x = moveDirection.x;
  if (d == 1 || d == 3) {
    const int third = engine::Screen::width() / 3;
    edgeLeft = static_cast<float>(third);
    edgeRight = static_cast<float>(2 * third);
    if (touch.position.x < edgeLeft) x = -moveSpeed;
    else if (touch.position.x > edgeRight) x = moveSpeed;
    // Direction 1 mirrors the sides: on a screen 1080 wide the edges are 360 and 720, and a touch
    // at 200 gives -2.3, which becomes 2.3.
    if (d == 1) x = -x;
  } else {
    const int third = engine::Screen::height() / 3;
    edgeLeft = static_cast<float>(third);
    edgeRight = static_cast<float>(2 * third);
    if (touch.position.y > edgeRight) x = moveSpeed;
    else if (touch.position.y < edgeLeft) x = -moveSpeed;
    if (d == 2) x = -x;
  }
}

void CharacterMovement::DecideJump() {
  // Two fingers are needed: with fewer there is no second touch to compare.
  if (engine::Input::touchCount() < 2) return;
  touch0 = engine::Input::getTouch(0);
  touch1 = engine::Input::getTouch(1);
  const int d = GravityCtrl::gravityDirection;
  const bool across = d == 1 || d == 3;
  const float a = across ? touch0.position.x : touch0.position.y;
  const float b = across ? touch1.position.x : touch1.position.y;
  // The edges are those DecideMoveDir last stored, so it must run first for this direction. With
  // 360 and 720, touches at 100 and 900 jump in either order, while 100 and 300 do not.
  if ((a < edgeLeft && b > edgeRight) || (b < edgeLeft && a > edgeRight)) Jump();
}

void CharacterMovement::resetClassState() {
  instance = {};
  moveDirection = engine::Vec2(0.0f);
  onGround = true;
  canRotate = false;
}

void CharacterMovement::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "instance", instance);
  engine::field(v, "moveDirection", moveDirection);
  engine::field(v, "onGround", onGround);
  engine::field(v, "canRotate", canRotate);
}

}  // namespace game
