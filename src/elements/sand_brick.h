#pragma once
// A sand brick: once the character or the boss has stood on it, it crumbles (a copy of the
// effect `ps` takes its place, turning with the level) as soon as that one leaves its volume or
// the gravity direction changes while nobody stands on it. Standing is a short ray down from the
// one's centre that hits this brick's object first, so touching the brick from the side does
// not count. Nothing crumbles or records a stand while the character rides a rope brick.
#include <string>

#include "engine/physics/collider.h"

namespace game {

class SandBrick : public engine::Component, public engine::TriggerHandler {
public:
  /// Length of the standing ray from the character's or the boss's centre.
  static constexpr float kStandReach = 0.52f;

  engine::ObjectRef ps;        // the crumble effect template
  bool needDestroy = false;    // stood on: will crumble
  bool outOfTrigger = false;   // the one who stood on it has left the volume
  bool enterTrigger = false;   // the character or the boss is inside the volume
  std::string co;              // tag of the one who stood on it last: "Player" or "Boss"
  int gDir = 3;                // the gravity direction when it was last stood on

  void visitFields(engine::FieldVisitor& v) override;

  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

protected:
  void start() override;
  void update() override;

private:
  bool standsOnThis(const engine::Object* who) const;
  void crumble();
};

}  // namespace game
