#pragma once
// Frames the level camera: 16 world units across whatever the screen's shape.
#include "engine/core/world.h"

namespace game {

class CameraFit : public engine::Component {
public:
  /// The visible width, world units.
  static constexpr float kVisibleWidth = 16.0f;

  /// The camera's orthographic half-height for a screen of that many pixels.
  static float HalfHeightFor(int screenWidth, int screenHeight);

protected:
  void start() override;
};

}  // namespace game
