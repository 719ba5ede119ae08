#pragma once
// Input scripts: a timeline of input, one command per line, each taking effect at a frame
// (docs/input-scripts.md has the format). Replays, level solutions and tests feed them to the
// game through `ScriptedInputBackend`, which plays the same input on the same frames every run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_backend.h"

namespace engine {

/// The most an input script or a recording may hold: hours of play recorded frame by frame.
inline constexpr size_t kInputScriptCap = size_t{64} << 20;

/// A parsed input script: primitive events sorted by frame, and the problems found.
class InputScript {
public:
  struct Event {
    enum class Kind {
      KeyDown, KeyUp, ButtonDown, ButtonUp, Axis, Accel, Tilt,
      FingerDown,  // puts a finger down, or moves it when it is down
      FingerUp, MouseMove, MouseDown, MouseUp, Screen
    };
    int64_t frame = 0;
    int line = 0;
    Kind kind = Kind::KeyDown;
    int code = 0;          // key, button, axis, finger id, mouse button; tilt: +1 right, -1 left, 0 upright
    Vec3 value{0.0f};      // position, axis value, acceleration, screen size
    bool atCentre = false;  // FingerDown / MouseMove: at the screen centre of the moment
  };

  /// Parses script text; `fileName` names it in messages. Every problem is reported (and logged
  /// as an error) as "file:line: what is wrong"; the lines without problems still make events.
  static InputScript parse(std::string_view text, std::string_view fileName);
  /// Reads and parses a script file; an unreadable file is one error.
  static InputScript load(const std::filesystem::path& file);

  bool ok() const { return errors_.empty(); }
  const std::vector<std::string>& errors() const { return errors_; }
  const std::vector<Event>& events() const { return events_; }
  /// The number of frames the script lasts: one past its last event, or the frame its last
  /// line leaves the cursor at (a trailing `wait`), whichever is later.
  int64_t endFrame() const { return endFrame_; }

private:
  std::vector<Event> events_;
  std::vector<std::string> errors_;
  int64_t endFrame_ = 0;
};

/// Plays an input script: frame 0 of the script is the first frame this backend fills. After
/// the end the devices stay as the script left them.
class ScriptedInputBackend final : public InputBackend {
public:
  explicit ScriptedInputBackend(InputScript script);
  void fill(InputFrame& frame) override;
  /// True once every frame of the script has been played (the headless runner then stops).
  bool ended() const { return played_ >= script_.endFrame(); }
  int64_t framesPlayed() const { return played_; }

private:
  void apply(const InputScript::Event& e);
  InputScript script_;
  InputFrame state_;
  size_t next_ = 0;
  int64_t played_ = 0;
};

}  // namespace engine
