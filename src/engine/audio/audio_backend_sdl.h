#pragma once
// The audio backend over SDL_mixer (front end only; built from audio_backend_sdl.cpp).
//
// Effects are decoded once and played on mixer channels, so one-shots overlap and a looped
// clip loops without a gap. A long clip (music, ambience) is streamed from its file instead of
// decoded whole: SDL_mixer streams one clip at a time, so the first long clip that asks gets
// the stream and a second one playing at the same time is decoded like an effect.
//
// The device is opened by `open`; with no audio device the game runs silent (the caller logs
// it once and keeps the recording backend).
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace engine {

class SdlAudioBackend final : public AudioBackend {
public:
  /// Clips at least this long (seconds) are streamed when the stream is free.
  static constexpr float kStreamFrom = 10.0f;

  /// Opens the audio device and the mixer; null, with `error` saying why, when there is none.
  static std::unique_ptr<SdlAudioBackend> open(std::string& error);
  ~SdlAudioBackend() override;

  VoiceId play(const VoiceStart& voice) override;
  void stop(VoiceId voice) override;
  void pause(VoiceId voice) override;
  void resume(VoiceId voice) override;
  void setVolume(VoiceId voice, float volume) override;
  void setPitch(VoiceId voice, float pitch) override;
  void setLoop(VoiceId voice, bool loop) override;

  /// Holds or resumes everything at once (the window is minimised or back).
  void pauseAll(bool paused);
  /// Once a frame: restarts clips that were switched to looping and have ended, and lets go of
  /// decoded clips that nothing plays.
  void update();

  /// Voices that are playing now (tests, reports).
  int playingVoices() const;
  /// Whether a voice plays from the stream (tests).
  bool isStreamed(VoiceId voice) const;

private:
  struct Impl;
  explicit SdlAudioBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
