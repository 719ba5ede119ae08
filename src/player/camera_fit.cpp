/*
 * Sizes the orthographic camera to the screen and takes its clear colour from the background art.
 * update() refits when the screen size differs from the last one fitted, and retries fillEdges()
 * until it succeeds once.
 */
#include "player/camera_fit.h"

#include <algorithm>

#include "elements/tree_pos.h"
#include "engine/anim/renderers.h"
#include "engine/input/input.h"

namespace game {

float CameraFit::HalfHeightFor(int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return kVisibleHeight / 2;
  // Half-height at which 16 units just fit across: 1024 by 768 gives 0.75 * 8 = 6, above the
  // minimum of 4.5; 1920 by 1080 gives exactly 4.5.
  const float byWidth = static_cast<float>(screenHeight) / static_cast<float>(screenWidth) * (kVisibleWidth / 2);
  return std::max(byWidth, kVisibleHeight / 2);
}

void CameraFit::start() { fit(); }

void CameraFit::update() {
  if (engine::Screen::width() != fittedWidth_ || engine::Screen::height() != fittedHeight_) fit();
  if (!filled_) fillEdges();
}

void CameraFit::fit() {
  fittedWidth_ = engine::Screen::width();
  fittedHeight_ = engine::Screen::height();
  if (engine::Camera* camera = getComponent<engine::Camera>())
    camera->orthographicSize = HalfHeightFor(fittedWidth_, fittedHeight_);
}

// The background scene is added after the level's own objects start, so this looks for it each
// frame until it is there.
void CameraFit::fillEdges() {
  engine::Camera* camera = getComponent<engine::Camera>();
  const TreePos* background = engine::world().findObjectOfType<TreePos>();
  if (!camera || !background || background->backgroundLayers.empty()) return;
  const engine::Object* farthest = background->backgroundLayers.back().get();
  const auto* sprite = farthest ? farthest->getComponent<engine::SpriteRenderer>() : nullptr;
  if (!sprite) return;
  camera->backgroundColor = sprite->color;
  // The clear colour is made opaque whatever the layer's own alpha.
  camera->backgroundColor.w = 1;
  // Set only here, so each early return above means another try next frame.
  filled_ = true;
}

}  // namespace game
