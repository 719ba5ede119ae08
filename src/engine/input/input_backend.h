#pragma once
// Where input comes from: a backend reports the devices' state once per frame as an
// `InputFrame` (what is held, where the fingers and the mouse are); the Input system turns the
// frames into the state that `Input` reads (presses, releases, touch phases, smoothed axes).
//
// Backends report held state only. A press shorter than a frame must still be reported as held
// for one frame, or it is lost; a finger lifted in the frame it came down likewise. A key pressed
// again before a frame saw its release is reported released for a frame and then held, so that
// the second press counts.
#include <array>
#include <bitset>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace engine {

/// One finger as a backend reports it.
struct FingerState {
  int fingerId = 0;
  Vec2 position{0.0f};  // pixels, origin bottom-left
};

/// The devices' state in one frame.
struct InputFrame {
  Vec3 acceleration{0.0f, -1.0f, 0.0f};  // device upright
  // Whether the screen turns with the device that measures the acceleration (a phone's own
  // sensor), so that what is up on the screen turns with the level; false on a desktop screen.
  bool screenTurnsWithDevice = false;
  std::vector<FingerState> fingers;      // fingers on the screen now
  std::bitset<kKeyCount> keys;           // keys held, indexed by Key
  std::array<bool, kInputButtonCount> buttons{};  // held by the backend itself (gamepad, remote)
  std::array<float, kInputAxisCount> axes{};      // analog values from the backend, -1..1
  Vec2 mousePosition{0.0f};
  std::array<bool, kMouseButtonCount> mouseButtons{};
  int screenWidth = 1280;
  int screenHeight = 720;
};

/// A source of input frames: the SDL devices, a script, a test.
class InputBackend {
public:
  virtual ~InputBackend() = default;
  /// Updates `frame`, which holds what this backend reported last frame, to the devices' state
  /// now. Called once per frame in the Input phase.
  virtual void fill(InputFrame& frame) = 0;
};

/// A backend that reports whatever its `frame` holds; tests set it between frames.
class ManualInputBackend final : public InputBackend {
public:
  InputFrame frame;

  void fill(InputFrame& out) override { out = frame; }
  void setKey(Key key, bool held) { frame.keys.set(static_cast<size_t>(key), held); }
  void setButton(InputButton button, bool held) { frame.buttons[static_cast<size_t>(button)] = held; }
  void setAxis(InputAxis axis, float value) { frame.axes[static_cast<size_t>(axis)] = value; }
  /// Puts finger `id` down at `position`, or moves it there when it is down already.
  void setFinger(int id, Vec2 position);
  void liftFinger(int id);
  void setMouse(Vec2 position, bool leftHeld);
};

/// The per-world input state, filled by the installed backend in the Input phase. Reach it
/// with `world().system<InputSystem>()`; game code reads it through `Input`.
class InputSystem : public System {
public:
  static constexpr Phase kPhase = Phase::Input;

  InputSystem();
  ~InputSystem() override;
  void step() override;

  /// Replaces the backend (none: the last frame's state stays as it was).
  void setBackend(std::unique_ptr<InputBackend> backend) { backend_ = std::move(backend); }
  /// Makes a backend of type T, installs it and returns it.
  template <class T, class... Args>
  T& install(Args&&... args) {
    auto b = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *b;
    backend_ = std::move(b);
    return ref;
  }
  InputBackend* backend() const { return backend_.get(); }
  /// Takes the backend out (none is installed after), to wrap it in another or give it back.
  std::unique_ptr<InputBackend> takeBackend() { return std::move(backend_); }
  /// What the backend reported in the latest Input phase (a recording reads it after each frame).
  const InputFrame& lastFrame() const;

  /// The state of this frame (what `Input` reads).
  struct State;
  const State& state() const { return *state_; }
  State& state() { return *state_; }

private:
  std::unique_ptr<InputBackend> backend_;
  std::unique_ptr<State> state_;
};

}  // namespace engine
