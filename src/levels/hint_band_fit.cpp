/*
 * Polls the screen size and, when it differs from the stored one, sets the child rects' anchors to
 * the band from the current LevelInfo.
 */
#include "levels/hint_band_fit.h"

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "levels/level_info.h"

namespace game {

void HintBandFit::update() {
  const int w = engine::Screen::width(), h = engine::Screen::height();
  if (w == width_ && h == height_) return;
  const LevelInfo* info = LevelInfo::current();
  if (!info) return;
  // Stored only once a LevelInfo is found, so until then each update tries again.
  width_ = w;
  height_ = h;
  engine::Vec2 min, max;
  info->hintBandOnScreen(min, max);
  for (engine::Object* hint : object().children())
    if (auto* rect = hint->getComponent<engine::RectTransform>()) {
      rect->anchorMin = min;
      rect->anchorMax = max;
    }
}

}  // namespace game
