#pragma once
// Frames the level camera so that the whole play area, 16 by 9 world units, is in view at any
// screen shape: a screen wider than 16:9 shows the 9 units of height (and more than 16 across),
// a narrower one the 16 units of width (and more than 9 up and down); 16:9 shows exactly the
// play area. It fits again whenever the screen changes size, in a level too.
//
// Where the view reaches past the background art (a tall or a nearly square screen), the
// renderer fills the screen beyond each edge of the art with that edge's colour; under that, and
// wherever the art is not drawn as one picture, the camera clears to the colour of the farthest
// background layer, so the edges are the level's own colours and not bare bands.
#include "engine/core/world.h"

namespace game {

class CameraFit : public engine::Component {
public:
  /// The play area that is always in view, world units.
  static constexpr float kVisibleWidth = 16.0f;
  static constexpr float kVisibleHeight = 9.0f;

  /// The camera's orthographic half-height for a screen of that many pixels.
  static float HalfHeightFor(int screenWidth, int screenHeight);

protected:
  void start() override;
  void update() override;

private:
  void fit();
  void fillEdges();

  int fittedWidth_ = 0, fittedHeight_ = 0;
  bool filled_ = false;
};

}  // namespace game
