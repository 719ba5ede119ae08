#pragma once
// One firefly of a swarm: it wanders in a random direction at a random speed, redrawn every
// `updateRate` frames, inside a box around the world origin (7.7 by 4.2 units to each side, the
// box turned with the level), reversing once at a border until it is strictly inside again.
// Its picture, the child "Tex", stays upright like the character.
#include "engine/core/world.h"

namespace game {

class FireflyMove : public engine::Component {
public:
  /// Half the box's extent along the level's long and short axes, world units (double, as compared).
  static constexpr double kLongBound = 7.7;
  static constexpr double kShortBound = 4.2;

  float moveSpeed = 0;             // speed factor, 0.5 to 2
  engine::Vec2 moveDirection{0.0f};  // direction, each component -1 to 1 (not normalised)
  int updateRate = 0;              // redraws on frames that are multiples of this, 300 to 999
  int previousGravity = 3;         // the gravity direction "Tex" was last turned for
  bool canChangeDir = false;       // may reverse at a border

  void visitFields(engine::FieldVisitor& v) override;

protected:
  void start() override;
  void update() override;

private:
  void draw();
  void faceLikeCharacter();
};

}  // namespace game
