#pragma once
// The audio backend: what plays voices. The front end installs one over SDL_mixer; the default
// one records what would be heard, so headless runs and tests check sound without a device.
//
// A voice is one playing clip with its own volume, pitch and loop flag. Audio sources start and
// stop voices and tell the backend about changes; they also end a non-looping voice themselves
// once its clip's length has played (on unscaled time), so a backend may stop it a little early
// or late without anyone noticing. Calls naming a voice that has ended are ignored.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/handle.h"
#include "engine/core/scoped_value.h"

namespace engine {

using VoiceId = uint32_t;  // 0 is never a voice

struct VoiceStart {
  AudioClipPtr clip;   // never null
  ObjectRef source;    // the object of the audio source that plays it
  float volume = 1;    // 0..1, the source's volume (0 when muted) times a one-shot's scale
  float pitch = 1;     // playback rate: 2 plays an octave higher in half the time
  bool loop = false;
  bool oneShot = false;  // played over the source's own clip (PlayOneShot)
};

class AudioBackend {
public:
  virtual ~AudioBackend() = default;

  /// Starts a voice from the beginning of its clip; returns its id.
  virtual VoiceId play(const VoiceStart& voice) = 0;
  virtual void stop(VoiceId voice) = 0;
  /// Holds a voice where it is; `resume` goes on from there.
  virtual void pause(VoiceId voice) = 0;
  virtual void resume(VoiceId voice) = 0;
  virtual void setVolume(VoiceId voice, float volume) = 0;
  virtual void setPitch(VoiceId voice, float pitch) = 0;
  virtual void setLoop(VoiceId voice, bool loop) = 0;

  /// Installs the backend that plays every voice from now on (the front end at start-up, tests).
  /// Voices of the previous backend are dropped. Null installs a new recording backend.
  static AudioBackend& install(std::unique_ptr<AudioBackend> backend);
  /// The installed backend; a recording one until another is installed.
  static AudioBackend& current();
  /// Changes with every install, so audio sources can tell their voices are gone.
  static uint64_t generation();

  /// For its life, the calling thread's voices go to a recording backend of its own instead of
  /// the installed one: a run the harness plays beside the game (a proof) is never heard.
  class Silent {
  public:
    Silent();

  private:
    std::unique_ptr<AudioBackend> own_;
    ScopedValue<AudioBackend*> backend_;
    ScopedValue<uint64_t> generation_;
  };
};

/// Plays nothing and keeps a record of every voice: what, from which object, from which frame
/// to which, how loud.
class RecordingAudioBackend final : public AudioBackend {
public:
  struct Voice {
    VoiceId id = 0;
    std::string clip;          // the clip's name ("Star 1")
    std::string resourceName;  // as loaded ("Sounds/Star 1")
    ObjectRef source;
    std::string sourcePath;    // the source object's path when the voice started
    int64_t startFrame = 0;
    int64_t endFrame = -1;     // the frame it was stopped or ended in; -1 while it plays
    float startVolume = 1;
    float volume = 1;          // now
    float pitch = 1;
    bool loop = false;
    bool oneShot = false;
    bool paused = false;

    bool playing() const { return endFrame < 0; }
  };

  VoiceId play(const VoiceStart& voice) override;
  void stop(VoiceId voice) override;
  void pause(VoiceId voice) override;
  void resume(VoiceId voice) override;
  void setVolume(VoiceId voice, float volume) override;
  void setPitch(VoiceId voice, float pitch) override;
  void setLoop(VoiceId voice, bool loop) override;

  /// Every voice started since the backend was installed or cleared, in start order.
  const std::vector<Voice>& voices() const { return voices_; }
  /// The voices that have not ended (paused ones included).
  std::vector<const Voice*> playing() const;
  /// A voice by id, or null.
  const Voice* find(VoiceId id) const;
  /// Forgets the record (voices still playing are forgotten too).
  void clear() { voices_.clear(); }

  /// Installs a new recording backend and returns it (tests).
  static RecordingAudioBackend& installNew();

private:
  Voice* live(VoiceId id);
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
};

}  // namespace engine
