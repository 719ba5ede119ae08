#pragma once
// The volume of a lift platform, on a direct child of it: it hands entries and leaves to the
// platform.
#include "engine/physics/collider.h"

namespace game {

class LiftPlatform;

class LiftPlatformTrigger : public engine::Component, public engine::TriggerHandler {
public:
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

private:
  LiftPlatform* platform() const;
};

}  // namespace game
