#pragma once
#include <cstdint>

namespace engine {

/// The one game clock. Simulation runs at a fixed 60 steps per second; game code reads time here,
/// never from the system clock.
class Time {
public:
  static constexpr float kStep = 1.0f / 60.0f;

  /// Seconds of game time this frame: 1/60 s times the time scale.
  static float deltaTime() { return state().delta; }
  /// Seconds this frame regardless of the time scale: always 1/60 s.
  static float unscaledDeltaTime() { return kStep; }
  /// The frame step smoothed over recent frames (follows time-scale changes gradually).
  static float smoothDeltaTime() { return state().smooth; }
  /// Game time since the world started, in scaled seconds.
  static double time() { return state().time; }
  /// Real seconds since the world started (frames times 1/60 s).
  static double unscaledTime() { return state().unscaledTime; }
  /// Number of frames stepped so far.
  static int64_t frameCount() { return state().frames; }
  static float timeScale() { return state().scale; }
  /// Sets the time scale from the next frame step on; negative values are taken as 0.
  static void setTimeScale(float s) { state().scale = s < 0 ? 0 : s; }

  /// Called by the world: resets the clock, or advances it by one frame.
  static void reset();
  static void advance();

private:
  struct State {
    float scale = 1, delta = kStep, smooth = kStep;
    double time = 0, unscaledTime = 0;
    int64_t frames = 0;
  };
  static State& state();
};

}  // namespace engine
