#pragma once
// The trigger on a tutorial step's object: the character entering it advances the tutorial.
#include "engine/physics/collider.h"

namespace game {

class TutorObj : public engine::Component, public engine::TriggerHandler {
public:
  void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
