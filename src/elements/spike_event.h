#pragma once
// A spike: it kills the character or the boss that enters it. The victim's "Death" animation
// flag is set, the character is stopped, the death is counted in the level record and the save
// file rewritten at once, and the new death count is logged.
#include "engine/physics/collider.h"
#include "flow/save_data.h"

namespace game {

class SpikeEvent : public engine::Component, public engine::TriggerHandler {
public:
  engine::Ref<SaveData> save;  // the run's save data, found before the first frame

  void visitFields(engine::FieldVisitor& v) override;

  void onTriggerEnter(engine::Collider& other) override;

protected:
  void start() override;
};

}  // namespace game
