#pragma once
// Ice: the character's own ground test recognises it (ground tagged "Ice"); this component only
// clears the on-ice flag in every frame in which the character is not on ground.
#include "engine/core/world.h"

namespace game {

class IceEvent : public engine::Component {
public:
  engine::ObjectRef mc;  // the character, found before the first frame

  void visitFields(engine::FieldVisitor& v) override;

protected:
  void start() override;
  void update() override;
};

}  // namespace game
