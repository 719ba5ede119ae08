#pragma once
// The SDL devices as an input backend (front end only; built from input_backend_sdl.cpp):
// the keyboard; the mouse as the pointer and, while its left button is held, as touch point 0,
// so touch controls work with a mouse; touch screens; game controllers with SDL's standard
// mapping, plugged in at any time; and the accelerometer of a controller that has one, as the
// device acceleration. Without such a controller the acceleration is left to whoever sets it
// (the virtual tilt of the game's desktop steering).
//
// Controllers also press keys, so that key bindings serve them (table in the .cpp): the d-pad
// presses the arrows, A presses space, the shoulder buttons Q and E, Start escape. Every button
// also holds the "Remote" button, and the left stick moves the "Remote" axis with "Horizontal"
// and "Vertical". Back calibrates the motion sensor (hold the controller upright and press it).
#include <filesystem>
#include <memory>

#include "engine/input/input_backend.h"

union SDL_Event;

namespace engine {

/// Device acceleration in g from a controller's accelerometer reading (m/s², SDL's axes: x right,
/// y up, z toward the player), turned by `calibration`. The reading at rest points away from the
/// ground, so a controller held upright reads (0, -1, 0), as an upright phone does.
Vec3 controllerAcceleration(Vec3 reading, const Quat& calibration);
/// The turn that makes a reading taken while the controller is held upright read (0, -1, 0).
Quat calibrationFor(Vec3 uprightReading);

class SdlInputBackend final : public InputBackend {
public:
  SdlInputBackend();
  ~SdlInputBackend() override;

  /// Takes one SDL event; events of other kinds are ignored.
  void handle(const SDL_Event& event);
  /// The drawing size in pixels and the window size in window coordinates (they differ on a
  /// HiDPI screen); positions are reported in pixels, with y up.
  void setScreen(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight);
  /// Lets go of every key, button and finger (the window lost the focus).
  void releaseAll();
  /// Loads extra controller mappings from `mappings` when that file exists, and opens the
  /// controllers already plugged in. Needs SDL's game controller subsystem.
  void openControllers(const std::filesystem::path& mappings);
  int controllerCount() const;
  /// Whether an open controller has an accelerometer that drives the device acceleration.
  bool hasMotionSensor() const;

  void fill(InputFrame& frame) override;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
