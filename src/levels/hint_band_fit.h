#pragma once
// Keeps the tutorial's hints (the children of its object) in the free band beside the play area
// of the screen as it is: the band the level was built with is for the 16 x 9 view, and a tall
// or a wide screen has its free room elsewhere (above the level on a portrait screen). The
// hints are placed again whenever the screen's size changes.
#include "engine/core/world.h"

namespace game {

class HintBandFit : public engine::Component {
protected:
  void update() override;

private:
  int width_ = 0, height_ = 0;  // the screen size the hints were placed for
};

}  // namespace game
