#pragma once
// Recording input: the devices' state of each frame, as the Input system received it, written
// back as an input script (docs/input-scripts.md) that `ScriptedInputBackend` plays to the
// same frames. Only changes make lines: a key press is a `hold` at the frame it starts and a
// `release` at the frame it ends.
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/input/input_backend.h"

namespace engine {

class InputRecorder {
public:
  /// Notes the frame that was just played (frame 0 of the script is the first one noted).
  void frame(const InputFrame& f);
  int64_t frames() const { return frames_; }
  /// The script lines so far, then an `@N` that makes the script last every noted frame.
  std::string script() const;

private:
  void line(const std::string& command);
  InputFrame last_;  // what a script plays before its first line
  int64_t frames_ = 0;
  std::ostringstream lines_;
};

}  // namespace engine
