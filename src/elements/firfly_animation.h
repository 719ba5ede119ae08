#pragma once
// The flicker of a firefly's picture: four sprites in a cycle, one step every `fps` frames of
// the frame counter, from a random first frame; it holds still while the time scale is not 1.
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace game {

class FirflyAnimation : public engine::Component {
public:
  /// The flicker frames used.
  static constexpr int kFrames = 4;

  std::vector<std::string> firflyAnim;  // the flicker sprites; the first four are used
  /// The most frames one flicker picture may stay: a minute of frames.
  static constexpr int kMaxFps = 3600;
  int fps = 10;                         // steps on frames that are multiples of this, 1 to kMaxFps
  int startIndex = 0;                   // the next frame to show, 0 to 3

  void visitFields(engine::FieldVisitor& v) override;

protected:
  void start() override;
  void update() override;

private:
  void show(int index);
};

}  // namespace game
