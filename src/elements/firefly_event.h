#pragma once
// The firefly trigger: the level starts with the character's light on; the first entry into
// this volume puts the light out and releases the swarm, which then turns with the level.
#include "engine/anim/renderers.h"
#include "engine/physics/collider.h"

namespace game {

class FireflyEvent : public engine::Component, public engine::TriggerHandler {
public:
  engine::ObjectRef fireflies;  // the swarm, inactive until released; has a child "Sparkle"
  engine::ObjectRef MC;         // the character, found before the first frame

  void visitFields(engine::FieldVisitor& v) override;

  void onTriggerEnter(engine::Collider& other) override;

protected:
  void start() override;

private:
  engine::Ref<engine::Light> light_;  // the first light on the character or its children
};

}  // namespace game
