/*
 * Sizes the orthographic camera once, at start, from the screen's proportions.
 */
#include "player/camera_fit.h"

#include "engine/anim/renderers.h"
#include "engine/input/input.h"

namespace game {

float CameraFit::HalfHeightFor(int screenWidth, int screenHeight) {
  // At 1920 by 1080 this is 0.5625 * 8 = 4.5.
  return static_cast<float>(screenHeight) / static_cast<float>(screenWidth) * (kVisibleWidth / 2);
}

void CameraFit::start() {
  if (engine::Camera* camera = getComponent<engine::Camera>())
    camera->orthographicSize = HalfHeightFor(engine::Screen::width(), engine::Screen::height());
}

}  // namespace game
