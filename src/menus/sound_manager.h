#pragma once
// The one sound manager of the run, reached with SoundManager::Instance(). Four channels, each
// an audio source on the manager's own object: one-shot effects, a looped effect, music and an
// ambience bed. Callers name sounds by the SoundList names; clips load from Data::path_sound or
// Data::path_music on every request.
//
// Music and ambience change with linear volume fades on unscaled time. A fade is never
// cancelled: a newer one on the same channel runs beside it, and the last to write wins. When
// a stop has released a channel's source, the next request on that channel gets a new one.
#include <functional>
#include <string>

#include "engine/audio/audio_source.h"
#include "menus/singleton.h"

namespace game {

class SoundManager : public Singleton<SoundManager> {
public:
  engine::Ref<engine::AudioSource> activeEffectLoop;
  engine::Ref<engine::AudioSource> activeEffect;
  engine::Ref<engine::AudioSource> activeBGM;
  engine::Ref<engine::AudioSource> activeAmbient;

  void visitFields(engine::FieldVisitor& v) override;

  /// Plays effect `effect` once over whatever the effect channel plays; effects overlap.
  void PlayEffect(const std::string& effect);
  /// Loops effect `soundName` on the looped-effect channel, from its beginning.
  void PlayEffectLoop(const std::string& soundName);
  void StopEffectLoop();
  /// Starts music `music` at once on an empty channel; after a 0.1 s fade-out when another clip
  /// plays; resumes it when the same clip was paused down to volume 0; else nothing.
  void PlayBGM(const std::string& music, bool isLoop);
  /// Fades the music out over 0.5 s and pauses it at once.
  void PauseBGM();
  /// Restarts the music from its beginning with a 1 s fade-in to the music volume.
  void ResumeBGM();
  /// Fades the music out over 1 s, then stops it and releases its source.
  void StopBGM();
  /// The same three steps on the ambience channel, at a quarter of the music volume.
  void PlayAmbience(const std::string& music, bool isLoop);
  void ResumeAmbience();
  void StopAmbience();
  /// Applies the stored music volume to the music channel (not the ambience).
  void SetBgmVolume();
  /// Applies the stored effects volume to the effect channel (not the looped effect).
  void SetEffectVolume();

protected:
  // The four sources exist as soon as the manager does, so the first caller can play at once.
  void awake() override;
  void start() override;

private:
  enum class Channel { EffectLoop, Effect, Music, Ambience };
  engine::Ref<engine::AudioSource>& refOf(Channel c);
  /// The channel's source, or null when it has none (released, or never made).
  engine::AudioSource* sourceOf(Channel c);
  /// The channel's source, made anew when it has none.
  engine::AudioSource& ensureSource(Channel c);
  /// The volume a channel plays at: the stored music volume, a quarter of it, or the effects one.
  float levelOf(Channel c) const;
  bool isEmpty(Channel c);
  void play(Channel c, const std::string& music, bool isLoop);
  void resume(Channel c);
  void stop(Channel c);
  void fade(engine::AudioSource& source, float to, float duration, std::function<void(SoundManager&)> done);
};

}  // namespace game
