/*
 * Plays effects, music and ambience through one audio source per channel. The public music and
 * ambience calls only pick a channel and pass it to `play`, `resume` or `stop`, which share the
 * same rules. Those find the source through `sourceOf` or `ensureSource`, take its volume from the
 * stored settings through `levelOf`, and leave gradual changes to `fade`. Steps that must wait for
 * a fade are handed over as a callback, which looks the channel up again when it runs.
 */
#include "menus/sound_manager.h"

#include "engine/audio/audio_clip.h"
#include "engine/tween/tween.h"
#include "menus/data.h"

namespace game {
namespace {
using engine::AudioClip;
using engine::AudioSource;

// Fade lengths, in seconds of unscaled time.
constexpr float kSwitchFade = 0.1f;
constexpr float kPauseFade = 0.5f;
constexpr float kResumeFade = 1.0f;
constexpr float kStopFade = 1.0f;
// The ambience plays at this share of the music volume.
constexpr float kAmbienceShare = 0.25f;

// Resource path of a clip: the folder followed by the name, nothing between them.
engine::AudioClipPtr loadClip(const std::string& folder, const std::string& name) {
  return AudioClip::load(folder + name);
}
}  // namespace

void SoundManager::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "activeEffectLoop", activeEffectLoop);
  engine::field(v, "activeEffect", activeEffect);
  engine::field(v, "activeBGM", activeBGM);
  engine::field(v, "activeAmbient", activeAmbient);
}

void SoundManager::awake() {
  for (Channel c : {Channel::EffectLoop, Channel::Effect, Channel::Music, Channel::Ambience}) {
    AudioSource* s = object().addComponent<AudioSource>();
    // A new source has no clip to play when it starts; a clip given to it before then must not
    // be restarted by its start.
    s->playOnAwake = false;
    refOf(c) = s;
  }
}

// Only volumes are set here, so a clip requested between awake and start keeps playing. The looped
// effect is left out because it has no stored level.
void SoundManager::start() {
  if (AudioSource* s = sourceOf(Channel::Music)) s->volume = levelOf(Channel::Music);
  if (AudioSource* s = sourceOf(Channel::Ambience)) s->volume = levelOf(Channel::Ambience);
  if (AudioSource* s = sourceOf(Channel::Effect)) s->volume = levelOf(Channel::Effect);
}

// Returns the field itself, so that assigning to the result replaces or clears the channel's
// source. Ambience leaves the switch to share the final return, which gives every path a value.
engine::Ref<AudioSource>& SoundManager::refOf(Channel c) {
  switch (c) {
    case Channel::EffectLoop: return activeEffectLoop;
    case Channel::Effect: return activeEffect;
    case Channel::Music: return activeBGM;
    case Channel::Ambience: break;
  }
  return activeAmbient;
}

AudioSource* SoundManager::sourceOf(Channel c) {
  AudioSource* s = refOf(c).get();
  return s && !s->isDestroyed() ? s : nullptr;
}

AudioSource& SoundManager::ensureSource(Channel c) {
  if (AudioSource* s = sourceOf(c)) return *s;
  AudioSource* s = object().addComponent<AudioSource>();
  s->playOnAwake = false;
  // A looped effect keeps the volume a new source comes with.
  if (c != Channel::EffectLoop) s->volume = levelOf(c);
  refOf(c) = s;
  return *s;
}

// With a stored music volume of 0.8, music plays at 0.8 and ambience at 0.8 * 0.25 = 0.2. The
// looped effect falls through to 1.
float SoundManager::levelOf(Channel c) const {
  switch (c) {
    case Channel::Music: return Data::VolumeMusic();
    case Channel::Ambience: return Data::VolumeMusic() * kAmbienceShare;
    case Channel::Effect: return Data::VolumeEffect();
    case Channel::EffectLoop: break;
  }
  return 1.0f;
}

// True both for a released source and for one that holds no clip, so callers may dereference
// `sourceOf` right after a false result.
bool SoundManager::isEmpty(Channel c) {
  const AudioSource* s = sourceOf(c);
  return !s || !s->clip;
}

// Starts a tween from the source's present volume to `to` and returns at once. The lambdas hold
// engine references, not raw pointers, because the source or the manager may be destroyed before
// the tween ends; the writes then do nothing and `done` is skipped.
void SoundManager::fade(AudioSource& source, float to, float duration, std::function<void(SoundManager&)> done) {
  const engine::Ref<AudioSource> target(&source);
  const engine::Ref<SoundManager> self(this);
  auto live = [target]() -> AudioSource* {
    AudioSource* s = target.get();
    return s && !s->isDestroyed() ? s : nullptr;
  };
  engine::Tween t = engine::Tween::to(
      object().ref(), [live] { return live() ? live()->volume : 0.0f; },
      [live](float v) {
        if (AudioSource* s = live()) s->volume = v;
      },
      to, duration);
  // Unscaled time lets a fade finish even while game time is slowed or stopped.
  t.ease(engine::Ease::Linear).unscaled();
  // The step acts on the channel as it is when the fade ends, which may hold a newer source.
  if (done)
    t.onComplete([self, done = std::move(done)] {
      if (SoundManager* m = self.get(); m && !m->isDestroyed()) done(*m);
    });
}

// ---- effects ----

void SoundManager::PlayEffect(const std::string& effect) {
  AudioSource& s = ensureSource(Channel::Effect);
  s.loop = false;
  s.playOnAwake = false;
  s.PlayOneShot(loadClip(Data::path_sound, effect));
}

void SoundManager::PlayEffectLoop(const std::string& soundName) {
  AudioSource& s = ensureSource(Channel::EffectLoop);
  s.loop = true;
  s.clip = loadClip(Data::path_sound, soundName);
  s.Play();
}

void SoundManager::StopEffectLoop() {
  if (AudioSource* s = sourceOf(Channel::EffectLoop)) s->Stop();
}

// ---- music and ambience ----

void SoundManager::play(Channel c, const std::string& music, bool isLoop) {
  AudioSource& s = ensureSource(c);
  // An empty channel is the only case that loads a clip and applies `isLoop`. If the load gives no
  // clip, the channel stays empty and the next request tries again.
  if (!s.clip) {
    s.loop = isLoop;
    s.volume = levelOf(c);
    s.clip = loadClip(Data::path_music, music);
    if (s.clip) s.Play();
    return;
  }
  if (s.clip->name != music) {
    // The callback clears the clip before calling `play` again, so that call takes the empty
    // branch above. If B and then C are requested while A fades, both callbacks run in turn: the
    // first replaces A with B, the second B with C.
    fade(s, 0.0f, kSwitchFade, [c, music, isLoop](SoundManager& m) {
      if (AudioSource* now = m.sourceOf(c)) {
        now->Stop();
        now->clip = nullptr;
      }
      m.play(c, music, isLoop);
    });
    return;
  }
  // The test is for exactly 0, so asking for the same clip while its volume is still at 0.2
  // changes nothing.
  if (s.volume == 0.0f) resume(c);
}

void SoundManager::resume(Channel c) {
  if (isEmpty(c)) return;
  AudioSource& s = *sourceOf(c);
  // Stopping first makes Play begin at the start of the clip instead of going on from a paused
  // position. The fade then rises from whatever volume the source has now.
  s.Stop();
  s.Play();
  fade(s, levelOf(c), kResumeFade, nullptr);
}

void SoundManager::stop(Channel c) {
  if (isEmpty(c)) return;
  // The source is destroyed and its reference cleared only after the fade, so the sound stays
  // audible until then. Clearing the reference is what makes `ensureSource` build a new source for
  // the next request.
  fade(*sourceOf(c), 0.0f, kStopFade, [c](SoundManager& m) {
    if (AudioSource* now = m.sourceOf(c)) {
      now->Stop();
      engine::world().destroy(*now);
    }
    m.refOf(c) = {};
  });
}

void SoundManager::PlayBGM(const std::string& music, bool isLoop) { play(Channel::Music, music, isLoop); }

void SoundManager::PauseBGM() {
  if (isEmpty(Channel::Music)) return;
  AudioSource& s = *sourceOf(Channel::Music);
  // The tween changes the volume whether or not the source is playing, so it still reaches 0 after
  // the pause below. That 0 is what lets a later PlayBGM of the same clip resume it.
  fade(s, 0.0f, kPauseFade, nullptr);
  s.Pause();
}

void SoundManager::ResumeBGM() { resume(Channel::Music); }
void SoundManager::StopBGM() { stop(Channel::Music); }
void SoundManager::PlayAmbience(const std::string& music, bool isLoop) { play(Channel::Ambience, music, isLoop); }
void SoundManager::ResumeAmbience() { resume(Channel::Ambience); }
void SoundManager::StopAmbience() { stop(Channel::Ambience); }

void SoundManager::SetBgmVolume() {
  if (AudioSource* s = sourceOf(Channel::Music)) s->volume = levelOf(Channel::Music);
}

void SoundManager::SetEffectVolume() {
  if (AudioSource* s = sourceOf(Channel::Effect)) s->volume = levelOf(Channel::Effect);
}

}  // namespace game
