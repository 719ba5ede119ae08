#pragma once
// A wind switch: each entry into its volume toggles its group of wind bricks (A or B) through
// the WindSwitchManager on the character, once per entry, with the switch's own sound.
#include "engine/physics/collider.h"

namespace game {

class WindSwitch : public engine::Component, public engine::TriggerHandler {
public:
  bool isSwitchA = true;  // serves group A; group B when false
  bool canSwitch = true;  // armed: the next entry toggles

  void visitFields(engine::FieldVisitor& v) override;

  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
};

}  // namespace game
