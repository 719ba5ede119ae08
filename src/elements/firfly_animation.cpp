/*
 * Steps a sprite renderer through the flicker pictures. start() picks and shows a random first
 * picture; update() then shows startIndex and advances it on matching frames, both going through
 * show(), which refuses an index the list cannot serve.
 */
#include "elements/firfly_animation.h"

#include <string>

#include "engine/anim/renderers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace game {

void FirflyAnimation::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "firflyAnim", firflyAnim);
  engine::fieldBounded(v, "fps", fps, 1, kMaxFps);
  engine::field(v, "startIndex", startIndex);
}

void FirflyAnimation::show(int index) {
  if (index < 0 || index >= static_cast<int>(firflyAnim.size())) {
    engine::Log::once(engine::Log::Level::Warning, object().path() + ": FirflyAnimation.firflyAnim has " +
                                                       std::to_string(firflyAnim.size()) + " sprites; it needs " +
                                                       std::to_string(kFrames));
    return;
  }
  if (engine::SpriteRenderer* r = getComponent<engine::SpriteRenderer>()) r->sprite = firflyAnim[index];
}

void FirflyAnimation::start() {
  const float r = engine::Random::range(0.0f, 4.0f);
  // Four equal spans map to the four frames: a draw of 2.5 gives index 2.
  startIndex = r <= 1 ? 0 : r <= 2 ? 1 : r <= 3 ? 2 : 3;
  show(startIndex);
}

void FirflyAnimation::update() {
  if (engine::Time::timeScale() != 1) return;
  if (fps <= 0) {
    engine::Log::once(engine::Log::Level::Warning,
                      object().path() + ": FirflyAnimation.fps is " + std::to_string(fps) + "; it must be at least 1");
    return;
  }
  if (engine::Time::frameCount() % fps != 0) return;
  // The wrap comes before the display: after sprite 3, startIndex waits at 4 and must become 0
  // before show() indexes the list.
  if (startIndex == kFrames) startIndex = 0;
  show(startIndex);
  ++startIndex;
}

}  // namespace game
