/*
 * Watches the device acceleration each frame and, once it passes the thresholds for the current
 * gravity direction, runs a whole quarter turn inside that one call. A turn freezes the player and
 * the boss, changes the direction, leaves the geometry to the RotateCtrl on the same object and
 * then releases the player. The direction, the turning flag and the current map are static and
 * outlive a level, so start() sets them afresh.
 */
#include "player/gravity_ctrl.h"

#include "elements/boss_event.h"
#include "elements/star_event.h"
#include "engine/physics/collider.h"
#include "flow/ui_manager.h"
#include "player/character_float.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/death_event.h"
#include "player/map_manager.h"
#include "player/rotate_ctrl.h"
#include "player/virtual_tilt.h"

namespace game {

namespace {

void switchOn(engine::Component* c, bool on) {
  if (c) c->setEnabled(on);
}

}  // namespace

void GravityCtrl::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "levelRotationEnabled", levelRotationEnabled);
  engine::field(v, "skyLevel", skyLevel);
  engine::field(v, "rotateFX", rotateFX);
}

void GravityCtrl::start() {
  StarEvent::starCollected = 1;
  gravityDirection = 3;
  isRotating = false;
  currentMap = engine::world().findWithTag("Map");
  // An animator set in the level data stays in place when there is no GameUI or it has no such
  // child.
  if (engine::Object* ui = engine::world().findWithTag("GameUI"))
    if (engine::Object* fx = ui->findChild("RotateFX")) rotateFX = fx->getComponent<engine::Animator>();
}

void GravityCtrl::update() { TiltTest(); }

engine::Object* GravityCtrl::CurrentMap() {
  if (engine::Object* map = currentMap.get()) return map;
  return engine::world().findWithTag("Map");
}

engine::Object* GravityCtrl::SectionOf(const engine::Object& o) {
  engine::Object* root = engine::world().findWithTag("Map");
  const MapManager* sections = root ? root->getComponent<MapManager>() : nullptr;
  // The walk begins at the parent, so a section root passed in resolves to what lies above it, not
  // to itself.
  for (engine::Object* p = o.parent(); p; p = p->parent()) {
    if (p == root) return p;
    if (sections)
      for (const Map& m : sections->maps)
        if (m._map.get() == p) return p;
  }
  return CurrentMap();
}

// Looked up again only when the hierarchy changed: a boss is made, shown, hidden or destroyed.
engine::Object* GravityCtrl::bossObject() {
  engine::World& w = engine::world();
  // A null result is remembered too, so a level without a boss is not searched every frame.
  if (bossLook_ != w.structureVersion()) {
    boss_ = w.findWithTag("Boss");
    bossLook_ = w.structureVersion();
  }
  return boss_.get();
}

// The map roots go with the level; a handle kept past it could name an object of the next world.
void GravityCtrl::onDestroy() { currentMap = {}; }

void GravityCtrl::TiltTest() {
  if (!levelRotationEnabled || CharacterStatus::avoidInput) return;
  if (engine::Object* boss = bossObject())
    if (const BossEvent* b = boss->getComponent<BossEvent>(); b && !b->onGround) return;
  // RotateCtrl::turn clears canRotate, so a floating or wind-borne character gets no second turn
  // until something sets it again. Elsewhere the flag does not hold the level.
  if (!CharacterMovement::canRotate && (CharacterFloat::floating || CharacterStatus::inWind)) return;
  if (UIManager::UIShown || isRotating) return;

  const engine::Vec3 a = deviceAcceleration();
  const float ax = a.x, ay = a.y;
  // Each block reads the direction afresh, so a turn made by one is seen by those after it.
  if (gravityDirection == 3) {
    // Example: at direction 3 a reading of (1, 0) passes both limits and turns right to 0; the
    // next block then wants ax <= 0.25, so the same reading cannot turn twice. In a flat 1 g roll
    // ay = -cos is the stricter limit, met at about 76 degrees. An upside-down (0, 1) meets
    // neither test.
    if (ax >= kTurnFar && ay >= -kTurnNear) RotateToRight();
    if (ax <= -kTurnFar && ay >= -kTurnNear) RotateToLeft();
  }
  if (gravityDirection == 0) {
    if (ax <= kTurnNear && ay >= kTurnFar) RotateToRight();
    if (ax <= kTurnNear && ay <= -kTurnFar) RotateToLeft();
  }
  if (gravityDirection == 1) {
    if (ax <= -kTurnFar && ay <= kTurnNear) RotateToRight();
    if (ax >= kTurnFar && ay <= kTurnNear) RotateToLeft();
  }
  if (gravityDirection == 2) {
    if (ax >= -kTurnNear && ay <= -kTurnFar) RotateToRight();
    if (ax >= -kTurnNear && ay >= kTurnFar) RotateToLeft();
  }
}

void GravityCtrl::DealRotation() {
  isRotating = true;
  CharacterStatus::rotateLand = false;
  engine::World& w = engine::world();
  if (engine::Object* player = w.findWithTag("Player")) {
    switchOn(player->getComponent<DeathEvent>(), false);
    switchOn(player->getComponent<engine::Collider>(), false);
    if (skyLevel) switchOn(player->getComponent<CharacterFloat>(), false);
    else switchOn(player->getComponent<CharacterMovement>(), false);
  }
  if (engine::Object* boss = w.findWithTag("Boss")) {
    switchOn(boss->getComponent<BossEvent>(), false);
    switchOn(boss->getComponent<engine::Collider>(), false);
  }
  if (engine::Animator* fx = rotateFX.get()) fx->Play("RotateFX");
}

void GravityCtrl::RotateToRight() {
  DealRotation();
  // The direction must change before the RotateCtrl runs, because its snap reads it: x = 2.3 goes
  // to 2 under direction 0 but to 2.5 under direction 3.
  gravityDirection = gravityDirection == 3 ? 0 : gravityDirection + 1;
  if (RotateCtrl* r = getComponent<RotateCtrl>()) r->RotateToRight();
  release();
}

void GravityCtrl::RotateToLeft() {
  DealRotation();
  gravityDirection = gravityDirection == 0 ? 3 : gravityDirection - 1;
  if (RotateCtrl* r = getComponent<RotateCtrl>()) r->RotateToLeft();
  release();
}

// The colliders and the boss come back on at the end of the level root's turn.
void GravityCtrl::release() {
  if (engine::Object* player = engine::world().findWithTag("Player")) {
    switchOn(player->getComponent<DeathEvent>(), true);
    // Tests the same flag as DealRotation, so the mover that was switched off is the one that
    // comes back.
    if (skyLevel) switchOn(player->getComponent<CharacterFloat>(), true);
    else switchOn(player->getComponent<CharacterMovement>(), true);
  }
  isRotating = false;
}

void GravityCtrl::resetClassState() {
  gravityDirection = 3;
  isRotating = false;
  currentMap = {};
}

void GravityCtrl::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "gravityDirection", gravityDirection);
  engine::field(v, "isRotating", isRotating);
  engine::field(v, "currentMap", currentMap);
}

}  // namespace game
