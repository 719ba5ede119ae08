#pragma once
// Plays a horizontal texture strip back and forth on its object's mesh renderer: one frame per
// `fps` frames of the frame counter, each end frame shown once per swing (0 1 2 3 2 1 0 ...).
#include "engine/core/world.h"

namespace game {

class ObjectAnim : public engine::Component {
public:
  /// The most frames a strip may have.
  static constexpr int kMaxDivision = 4096;
  int division = 0;        // frames in the strip, 1 to kMaxDivision (0, unset, is one frame)
  /// The most frames one picture of the strip may stay: a minute of frames.
  static constexpr int kMaxFps = 3600;
  int fps = 10;            // the frame changes on frames that are multiples of this, 1 to kMaxFps
  bool needRandom = false; // start at a random frame
  int index = 0;           // the frame shown next
  float div = 0;           // one frame's width in texture coordinates: 1 / division
  bool returning = false;  // runs backwards

  void visitFields(engine::FieldVisitor& v) override;

protected:
  void start() override;
  void update() override;
};

}  // namespace game
