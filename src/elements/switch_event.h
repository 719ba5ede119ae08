#pragma once
// A lift's floor switch: the first entry into its volume presses it for good (look changed,
// sound played); a lift counts the press once.
#include <string>

#include "engine/physics/collider.h"

namespace game {

class SwitchEvent : public engine::Component, public engine::TriggerHandler {
public:
  bool switchOn = false;    // pressed, and the press not yet counted by a lift
  std::string swithOnTex;   // the pressed look
  bool isOn = false;        // has been pressed

  void visitFields(engine::FieldVisitor& v) override;

  void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
