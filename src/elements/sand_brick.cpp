#include "elements/sand_brick.h"

#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace game {

namespace {

bool standsTag(const std::string& tag) { return tag == "Player" || tag == "Boss"; }

}  // namespace

void SandBrick::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "ps", ps);
  engine::field(v, "needDestroy", needDestroy);
  engine::field(v, "outOfTrigger", outOfTrigger);
  engine::field(v, "enterTrigger", enterTrigger);
  engine::field(v, "co", co);
  engine::field(v, "gDir", gDir);
}

void SandBrick::start() { gDir = GravityCtrl::gravityDirection; }

void SandBrick::onTriggerEnter(engine::Collider& other) {
  if (standsTag(other.object().tag)) enterTrigger = true;
}

void SandBrick::onTriggerExit(engine::Collider& other) {
  if (!needDestroy) {
    enterTrigger = false;
    return;
  }
  // Only the one who stood on it last crumbles it by leaving.
  const std::string& tag = other.object().tag;
  if (standsTag(tag) && tag == co) outOfTrigger = true;
}

// Whether the short ray down from `who`'s centre hits this brick's object before anything else.
bool SandBrick::standsOnThis(const engine::Object* who) const {
  if (!who) return false;
  engine::RaycastHit hit;
  return engine::Physics::Raycast(who->transform.position(), engine::Vec3(0, -1, 0), kStandReach, engine::Layers::kAll,
                                  &hit) &&
         hit.object() == &object();
}

void SandBrick::update() {
  if (CharacterStatus::onRope) return;
  engine::World& w = engine::world();
  if (enterTrigger) {
    // Refreshed in every frame someone stands on it, so a turn spares it while it is stood on.
    if (standsOnThis(w.findWithTag("Player"))) {
      co = "Player";
      needDestroy = true;
      gDir = GravityCtrl::gravityDirection;
    }
    if (standsOnThis(w.findWithTag("Boss"))) {
      co = "Boss";
      needDestroy = true;
      gDir = GravityCtrl::gravityDirection;
    }
  }
  if (needDestroy && (outOfTrigger || gDir != GravityCtrl::gravityDirection)) crumble();
}

void SandBrick::crumble() {
  engine::World& w = engine::world();
  if (const engine::Object* effect = ps.get())
    // The effect turns with the level, under the brick's own section.
    w.instantiate(*effect, transform().position(), transform().rotation(), GravityCtrl::SectionOf(object()));
  w.destroy(object());
}

}  // namespace game
