/*
 * Scrolls a texture strip by shifting the material's horizontal offset. start() fixes the frame
 * width and the first index; on matching frames update() shows index, then moves it and chooses
 * the direction for the next step.
 */
#include "elements/object_anim.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/renderers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace game {

void ObjectAnim::visitFields(engine::FieldVisitor& v) {
  engine::fieldBounded(v, "division", division, 1, kMaxDivision);
  engine::fieldBounded(v, "fps", fps, 1, kMaxFps);
  engine::field(v, "needRandom", needRandom);
  engine::field(v, "index", index);
  engine::field(v, "div", div);
  engine::field(v, "returning", returning);
}

void ObjectAnim::start() {
  returning = false;
  // A strip of no frames would make the frame width infinite: it is one frame.
  division = std::clamp(division, 1, kMaxDivision);
  // Four frames give 0.25, so index 3 is drawn at offset 0.75.
  div = 1.0f / static_cast<float>(division);
  if (needRandom) index = static_cast<int>(std::floor(engine::Random::range(0.0f, static_cast<float>(division))));
}

void ObjectAnim::update() {
  if (fps <= 0) {
    engine::Log::once(engine::Log::Level::Warning,
                      object().path() + ": ObjectAnim.fps is " + std::to_string(fps) + "; it must be at least 1");
    return;
  }
  if (engine::Time::frameCount() % fps != 0) return;
  if (engine::MeshRenderer* r = getComponent<engine::MeshRenderer>())
    r->material().mainTextureOffset = engine::Vec2(div * static_cast<float>(index), 0);
  index += returning ? -1 : 1;
  // The direction turns as soon as index reaches an end, before that frame is drawn: with four
  // frames, reaching 3 sets returning, so 3 is shown once and 2 follows.
  if (index >= division - 1) returning = true;
  else if (index <= 0) returning = false;
}

}  // namespace game
