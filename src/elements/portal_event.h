#pragma once
// The exit portal: the character reaching it stops, the level record keeps the best star count,
// the success menu shows and the save file is rewritten, on every entry.
#include "engine/physics/collider.h"
#include "flow/save_data.h"

namespace game {

class PortalEvent : public engine::Component, public engine::TriggerHandler {
public:
  engine::Ref<SaveData> save;  // the run's save data, found before the first frame

  void visitFields(engine::FieldVisitor& v) override;

  void onTriggerEnter(engine::Collider& other) override;

protected:
  void start() override;
};

}  // namespace game
