/*
 * Logs one finger's touch each frame, choosing the finger when a lone touch begins and keeping its
 * id between frames.
 */
#include "player/test_touch.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace game {

void TestTouch::visitFields(engine::FieldVisitor& v) { engine::field(v, "firstId", firstId); }

void TestTouch::update() {
  const std::vector<engine::Touch>& touches = engine::Input::touches();
  // A second finger landing later makes the size 2, so the trace stays with the first.
  if (touches.size() == 1 && touches[0].phase == engine::TouchPhase::Began) firstId = touches[0].fingerId;
  for (const engine::Touch& t : touches) {
    if (t.fingerId != firstId) continue;
    char line[96];
    std::snprintf(line, sizeof line, "touch %d %s at (%g, %g)", t.fingerId, enumNames(t.phase)[static_cast<int>(t.phase)],
                  t.position.x, t.position.y);
    engine::Log::info(line);
  }
}

}  // namespace game
