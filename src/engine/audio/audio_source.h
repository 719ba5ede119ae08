#pragma once
// Audio sources: a component that plays its clip (with loop, volume, pitch, mute) and one-shot
// clips over it, through the installed AudioBackend. Sound runs on unscaled time: a time scale
// of 0 does not hold it. A non-looping clip ends once its length (over the pitch) has played.
//
// The fields may be changed at any time; the AudioSources system passes changes of volume,
// mute, pitch and loop on to the playing voices in the frame's last phase (after tweens), and
// the play operations pass them at once.
#include <cstdint>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/world.h"

namespace engine {

class AudioSource : public Component {
public:
  AudioClipPtr clip;        // the source's own clip, played by Play()
  bool loop = false;
  float volume = 1;         // 0..1 (values outside are clamped when played)
  float pitch = 1;          // playback rate; 0 or below holds the sound where it is
  bool mute = false;        // plays on, silently
  bool playOnAwake = true;  // plays the clip when the source starts, and again whenever it is re-enabled

  void visitFields(FieldVisitor& v) override;

  /// Plays `clip` from its beginning, replacing the source's clip that was playing; one-shots go
  /// on, and a paused source plays again. Nothing without a clip or on a source that is not
  /// active and enabled (reported once).
  void Play();
  /// Plays `oneShot` once over whatever the source plays, at volume × `volumeScale`; one-shots
  /// overlap. Does not change `clip`. Nothing for a null clip.
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
  /// Stops the clip and every one-shot.
  void Stop();
  /// Holds everything the source plays where it is; UnPause goes on from there.
  void Pause();
  void UnPause();
  /// True while the clip or a one-shot plays and the source is not paused.
  bool isPlaying();
  /// Seconds played of the source's clip; 0 when it does not play.
  float time();

  /// Passes field changes on to the voices and ends the voices whose clip has played out
  /// (the AudioSources system calls it every frame).
  void sync();

protected:
  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

private:
  struct Voice {
    VoiceId id = 0;
    AudioClipPtr clip;
    float volumeScale = 1;
    bool oneShot = false;
    bool loop = false;       // as last passed on
    float volume = 0;        // as last passed on
    float rate = 1;          // pitch as last passed on
    double position = 0;     // seconds of the clip at `anchorFrame`
    int64_t anchorFrame = 0;
    bool paused = false;
    uint64_t backendGeneration = 0;
  };
  VoiceId startVoice(const AudioClipPtr& c, float volumeScale, bool oneShot);
  double positionOf(const Voice& v) const;
  void reanchor(Voice& v);
  bool ended(const Voice& v) const;
  float effectiveVolume(const Voice& v) const;
  void dropEnded();
  void stopAll();
  Voice* mainVoice();
  bool usable(const char* operation);

  std::vector<Voice> voices_;
  bool started_ = false;
};

/// Keeps every audio source's voices in step with its fields (reach it with
/// world().system<AudioSources>()). Runs in the last phase so this frame's fades are heard.
class AudioSources : public System {
public:
  static constexpr Phase kPhase = Phase::Physics;
  void step() override;
  /// Called by a source when it wakes.
  void add(AudioSource& source);

private:
  std::vector<Ref<AudioSource>> sources_;
};

}  // namespace engine
