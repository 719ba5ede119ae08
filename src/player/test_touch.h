#pragma once
// A touch tracer for diagnosing touch input: it follows the finger that began a lone touch and
// logs every frame of it. It has no effect on play.
#include "engine/core/world.h"

namespace game {

class TestTouch : public engine::Component {
public:
  int firstId = 0;  // finger id of the touch being traced

  void visitFields(engine::FieldVisitor& v) override;

protected:
  void update() override;
};

}  // namespace game
