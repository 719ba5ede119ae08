#include "player/character_look.h"

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "flow/ui_manager.h"
#include "player/character_float.h"
#include "player/character_movement.h"
#include "player/character_status.h"

namespace game {

void CharacterLook::visitFields(engine::FieldVisitor& v) {
  game::field(v, "lm", lm);
  engine::field(v, "facing", facing);
  engine::field(v, "airFrames", airFrames);
  engine::field(v, "landLeft", landLeft);
  engine::field(v, "pushSide", pushSide);
  engine::field(v, "written", written);
}

void CharacterLook::start() {
  float_ = getComponent<CharacterFloat>();
  facing = 1;
  airFrames = landLeft = pushSide = 0;
  written = CharacterStatus::moveStatus;
}

bool CharacterLook::groundBelow() const {
  engine::RaycastHit hit;
  return engine::Physics::Raycast(transform().position(), engine::Vec3(0, -1, 0), kStandReach, lm.bits(), &hit);
}

void CharacterLook::show(const std::string& status) {
  CharacterStatus::moveStatus = status;
  written = status;
}

std::string CharacterLook::choose(engine::Vec2 v, bool onGround, bool below) {
  if (v.x > 0) facing = 1;
  else if (v.x < 0) facing = -1;
  // Gravity always pulls toward world down (the level turns around the character), so the
  // vertical speed tells rising from falling whichever way the level stands.
  if (v.y > 0 || v.y < 0 || !(onGround || below)) {
    ++airFrames;
    landLeft = 0;
    return v.y > 0 ? facingStatus("JumpR", "JumpL") : facingStatus("FallR", "FallL");
  }
  if (airFrames >= kMinAirFrames) landLeft = kLandFrames;
  airFrames = 0;
  if (landLeft > 0) {
    --landLeft;
    return facingStatus("LandR", "LandL");
  }
  // On ice the movement does not count the ground as standing: the character slides upright.
  if (v.x != 0 && onGround) return pushSide == facing ? facingStatus("PushToRight", "PushToLeft") : facingStatus("WalkR", "WalkL");
  return "Idle";
}

void CharacterLook::update() {
  if (UIManager::UIShown) return;
  // A death, the portal, a cutscene or the ending holds the character: it stands still, and the
  // death's own animation squashes and spins the picture.
  if (!CharacterStatus::canMove || CharacterStatus::avoidInput) {
    airFrames = landLeft = 0;
    show("Idle");
    return;
  }
  // A box begins a push by writing the push status when the character walks into it; the push
  // lasts while the box says so, and shows only while the character walks that way.
  const std::string& now = CharacterStatus::moveStatus;
  if (now != written && (now == "PushToRight" || now == "PushToLeft")) pushSide = now == "PushToRight" ? 1 : -1;
  if (!CharacterStatus::pushingBox) pushSide = 0;

  if (const CharacterFloat* f = float_.get()) {
    const engine::Vec2 v = f->moveDirection;
    if (v.x > 0) facing = 1;
    else if (v.x < 0) facing = -1;
    show(v.x != 0 ? facingStatus("FallR", "FallL") : "Idle");
    return;
  }
  const bool onGround = CharacterMovement::onGround;
  show(choose(CharacterMovement::moveDirection, onGround, !onGround && groundBelow()));
}

}  // namespace game
