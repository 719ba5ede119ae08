#pragma once
// A sky wall: whatever enters it dies. Player input is suspended, the entering object's "Death"
// animation flag is set and the death is counted in the level record and saved at once.
#include "engine/physics/collider.h"
#include "flow/save_data.h"

namespace game {

class SkyWall : public engine::Component, public engine::TriggerHandler {
public:
  engine::Ref<SaveData> save;  // the run's save data, found before the first frame

  void visitFields(engine::FieldVisitor& v) override;

  void onTriggerEnter(engine::Collider& other) override;

protected:
  void start() override;
};

}  // namespace game
