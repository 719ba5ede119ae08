#pragma once
// A lift: two sets of platforms, its children, that run endlessly inside a vertical span of the
// lift's local y, one set up and one down; a platform that leaves the span jumps back to its
// other end. A lift with floor switches stands still until each of them has been pressed, and
// then runs for the rest of the level.
#include <vector>

#include "engine/core/world.h"

namespace game {

class LiftCtrl : public engine::Component {
public:
  /// A down platform wraps this far below `startPositionY` (an up one exactly at `endPositionY`).
  static constexpr float kDownWrapMargin = 0.075f;

  bool isRunning = false;                  // the lift moves; once true it stays true
  std::vector<engine::ObjectRef> beltsUp;    // platforms moving along the lift's +y
  std::vector<engine::ObjectRef> beltsDown;  // platforms moving along its -y
  std::vector<engine::ObjectRef> switches;   // floor switches that must all be pressed; may be empty
  float speed = 0.8f;                      // platform speed, units per second
  float startPositionY = -2.55f;           // lower end of the span, local y
  float endPositionY = 1.55f;              // upper end of the span, local y
  engine::Vec2 moveDir{0.0f};              // platform velocity, (0, speed) from the first frame
  /// The most switch presses a lift counts: far more switches than a level holds.
  static constexpr int kMaxSwitches = 1024;
  int switchOnNumber = 0;                  // switch presses counted, 0 to kMaxSwitches

  void visitFields(engine::FieldVisitor& v) override;

protected:
  void start() override;
  void update() override;

private:
  void countPresses();
};

}  // namespace game
