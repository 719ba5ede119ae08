#pragma once
// The desktop platform on SDL2: the engine's input backend, audio backend and device services
// (what platform.h asks of a platform), built into the front end only.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/backends/platform.h"

union SDL_Event;

namespace app {

// ---- input ----
// The SDL devices as an input backend: the keyboard; the mouse as the pointer and, while its
// left button is held, as touch point 0, so touch controls work with a mouse; touch screens;
// game controllers with SDL's standard mapping, plugged in at any time; and the accelerometer
// of a controller that has one, as the device acceleration. Without such a controller the
// acceleration is left to whoever sets it (the virtual tilt of the game's desktop steering).
//
// Controllers also press keys, so that key bindings serve them (table in the .cpp): the d-pad
// presses the arrows, A presses space, the shoulder buttons Q and E, Start escape. Every button
// also holds the "Remote" button, and the left stick moves the "Remote" axis with "Horizontal"
// and "Vertical". Back calibrates the motion sensor (hold the controller upright and press it).

/// Device acceleration in g from a controller's accelerometer reading (m/s², SDL's axes: x right,
/// y up, z toward the player), turned by `calibration`. The reading at rest points away from the
/// ground, so a controller held upright reads (0, -1, 0), as an upright phone does.
engine::Vec3 controllerAcceleration(engine::Vec3 reading, const engine::Quat& calibration);
/// The turn that makes a reading taken while the controller is held upright read (0, -1, 0).
engine::Quat calibrationFor(engine::Vec3 uprightReading);

class SdlInputBackend final : public engine::InputBackend {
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
  /// The device's own accelerometer (a phone's, in the browser build): its reading in m/s² in the
  /// axes of the screen as shown (x right, y up, z out of the screen; at rest it reads +9.81
  /// upward), or nullopt when it has none or stopped. A controller's sensor comes first.
  void setDeviceReading(std::optional<engine::Vec3> reading);

  void fill(engine::InputFrame& frame) override;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// ---- audio ----
// The audio backend over SDL_mixer.
//
// Effects are decoded once and played on mixer channels, so one-shots overlap and a looped
// clip loops without a gap. A long clip (music, ambience) is streamed from its file instead of
// decoded whole: SDL_mixer streams one clip at a time, so the first long clip that asks gets
// the stream and a second one playing at the same time is decoded like an effect.
//
// The device is opened by `open`; with no audio device the game runs silent (the caller logs
// it once and keeps the recording backend).
class SdlAudioBackend final : public engine::AudioBackend {
public:
  /// Clips at least this long (seconds) are streamed when the stream is free.
  static constexpr float kStreamFrom = 10.0f;

  /// Opens the audio device and the mixer; null, with `error` saying why, when there is none.
  static std::unique_ptr<SdlAudioBackend> open(std::string& error);
  ~SdlAudioBackend() override;

  engine::VoiceId play(const engine::VoiceStart& voice) override;
  void stop(engine::VoiceId voice) override;
  void pause(engine::VoiceId voice) override;
  void resume(engine::VoiceId voice) override;
  void setVolume(engine::VoiceId voice, float volume) override;
  void setPitch(engine::VoiceId voice, float pitch) override;
  void setLoop(engine::VoiceId voice, bool loop) override;

  /// Holds or resumes everything at once (the window is minimised or back).
  void pauseAll(bool paused);
  /// Once a frame: restarts clips that were switched to looping and have ended, and lets go of
  /// decoded clips that nothing plays.
  void update();

  /// Voices that are playing now (tests, reports).
  int playingVoices() const;
  /// Whether a voice plays from the stream (tests).
  bool isStreamed(engine::VoiceId voice) const;

private:
  struct Impl;
  explicit SdlAudioBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// ---- device services ----
/// The desktop's device services, with the screen saver following the game's sleep setting.
class SdlDesktopServices final : public engine::DesktopServices {
protected:
  void applySleepTimeout(int timeout) override;
};

}  // namespace app
