#include "player/rotate_ctrl.h"

#include <cmath>

#include "elements/boss_event.h"
#include "elements/lift_platform.h"
#include "elements/rope_ctrl.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "menus/sound_list.h"
#include "menus/sound_manager.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"
#include "player/map_manager.h"
#include "player/move_panel_manager.h"

namespace game {

namespace {

using engine::Vec3;

void playRotateSound() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(SoundList::sound_game_rotate);
}

// Switches the collider of a character (or the boss) off or on for the turn.
void setCollider(engine::Object* o, bool on) {
  if (!o) return;
  if (engine::Collider* c = o->getComponent<engine::Collider>()) c->setEnabled(on);
}

}  // namespace

void RotateCtrl::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "ropeBrick", ropeBrick);
  engine::field(v, "MC", MC);
  engine::field(v, "boss", boss);
}

void RotateCtrl::start() {
  MC = engine::world().findWithTag("Player");
  boss = engine::world().findWithTag("Boss");
}

void RotateCtrl::update() {
  engine::Object* character = MC.get();
  if (!character) return;
  if (!ropeBrick.empty()) {
    int free = 0;
    for (const engine::ObjectRef& b : ropeBrick) {
      const RopeCtrl* rope = b ? b->getComponent<RopeCtrl>() : nullptr;
      if (!rope || !rope->onThis) ++free;
    }
    if (free < static_cast<int>(ropeBrick.size())) {
      CharacterStatus::onRope = true;
      return;
    }
    CharacterStatus::onRope = false;
  } else if (CharacterStatus::onRope) {
    return;
  }
  // During a lift ride the platform is the character's parent and carries it; taking it back
  // here, before the lift moves, would leave it behind every frame.
  if (ridesLift(*character)) return;
  if (engine::Object* map = GravityCtrl::currentMap.get()) character->transform.setParent(map);
}

bool RotateCtrl::ridesLift(const engine::Object& character) {
  if (!CharacterStatus::onLift) return false;
  const engine::Object* parent = character.parent();
  const LiftPlatform* platform = parent ? parent->getComponent<LiftPlatform>() : nullptr;
  return platform && platform->onThis;
}

void RotateCtrl::RotateToRight() {
  playRotateSound();
  if (MovePanelManager* panels = MovePanelManager::Instance()) {
    panels->direction += 1;
    panels->SwitchMovePanel();
  }
  turn(-90.0f);
}

void RotateCtrl::RotateToLeft() {
  playRotateSound();
  if (MovePanelManager* panels = MovePanelManager::Instance()) {
    panels->direction -= 1;
    panels->SwitchMovePanel();
  }
  turn(90.0f);
}

// The steps of a turn after the panels: the level root turns by `levelDegrees` about z, the
// character and the rope bricks by the opposite, then the snap.
void RotateCtrl::turn(float levelDegrees) {
  CharacterMovement::canRotate = false;
  engine::Object* character = MC.get();
  engine::Object* bossObject = boss.get();
  setCollider(character, false);
  setCollider(bossObject, false);

  transform().rotate(Vec3(0, 0, levelDegrees));
  // A level of several map sections turns them all, each about its own root, so that one
  // gravity direction holds in every section and a teleport lands in a level that stands the
  // same way.
  if (const MapManager* sections = getComponent<MapManager>())
    for (const Map& m : sections->maps)
      if (engine::Object* root = m._map.get(); root && root != &object()) root->transform.rotate(Vec3(0, 0, levelDegrees));
  if (engine::Object* scene = engine::world().findWithTag("Scene")) scene->transform.setRotation(transform().rotation());
  if (character && !CharacterStatus::onRope) character->transform.rotate(Vec3(0, 0, -levelDegrees));
  for (const engine::ObjectRef& b : ropeBrick)
    if (engine::Object* brick = b.get()) {
      brick->transform.rotate(Vec3(0, 0, -levelDegrees));
      if (RopeCtrl* rope = brick->getComponent<RopeCtrl>()) rope->LocateChOnRope();
    }
  LocateCharacter();

  setCollider(character, true);
  if (bossObject) {
    setCollider(bossObject, true);
    if (BossEvent* b = bossObject->getComponent<BossEvent>()) b->setEnabled(true);
  }
  // The turn happens inside a frame step: rays and moves later in this frame must see the
  // level where it stands now, not where the last physics step left it.
  engine::world().system<engine::Physics>().syncTransforms();
}

float RotateCtrl::SnapX(float x, int gravityDirection) {
  if (gravityDirection == 0 || gravityDirection == 2) return static_cast<float>(static_cast<int>(std::ceil(x - 0.5f)));
  return static_cast<float>(static_cast<int>(std::ceil(x))) - 0.5f;
}

void RotateCtrl::LocateCharacter() {
  CharacterMovement::moveDirection.x = 0;
  const int d = GravityCtrl::gravityDirection;
  if (engine::Object* character = MC.get(); character && !CharacterStatus::onRope) {
    Vec3 p = character->transform.position();
    p.x = SnapX(p.x, d);
    p.y += character->name == "FloatingPlayer" ? -kFloatSnapDrop : kSnapLift;
    character->transform.setPosition(p);
  }
  if (engine::Object* b = engine::world().findWithTag("Boss")) {
    const Vec3 p = b->transform.position();
    b->transform.setPosition(Vec3(SnapX(p.x, d), p.y + kSnapLift, 0));
  }
}

}  // namespace game
