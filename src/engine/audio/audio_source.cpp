/*
 * Tracks each source's voices by frame count and tells the audio backend what to do, without
 * asking it what is still sounding. A voice's position is computed from an anchor frame, and the
 * voice ends when that position reaches its clip's length. Each step syncs the live sources, which
 * sends on changes to volume, pitch and loop. Voices also remember the backend generation they
 * began in, and their ids mean nothing to a later one, so most operations drop ended and outdated
 * voices first.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {
// Positions are frame counts times a float step; the slack lets a clip of 0.5 s end after
// exactly 30 frames.
constexpr double kEndSlack = 1e-6;
}  // namespace

void AudioSource::visitFields(FieldVisitor& v) {
  field(v, "clip", clip);
  field(v, "loop", loop);
  field(v, "volume", volume);
  field(v, "pitch", pitch);
  field(v, "mute", mute);
  field(v, "playOnAwake", playOnAwake);
}

void AudioSource::awake() { world().system<AudioSources>().add(*this); }

// Set before playing, so that later enables know the first start has passed.
void AudioSource::start() {
  started_ = true;
  if (playOnAwake) Play();
}

void AudioSource::onEnable() {
  // The first enable plays from start(), once every component of the object has woken.
  if (started_ && playOnAwake) Play();
}

void AudioSource::onDisable() { stopAll(); }

void AudioSource::onDestroy() { stopAll(); }

bool AudioSource::usable(const char* operation) {
  if (isActiveAndEnabled()) return true;
  Log::once(Log::Level::Warning, std::string("AudioSource on ") + object().path() + ": " + operation +
                                     " on a source that is disabled or on an inactive object plays nothing");
  return false;
}

// From position 1.0, 30 frames of 1/60 s at rate 2 give 1 + 30 / 60 * 2 = 2.0. A looping voice is
// not wrapped here, so its position grows past the clip's length.
double AudioSource::positionOf(const Voice& v) const {
  if (v.paused || v.rate <= 0) return v.position;
  return v.position + static_cast<double>(Time::frameCount() - v.anchorFrame) * Time::unscaledDeltaTime() * v.rate;
}

// Must come before a change of rate or pause state: positionOf applies the present values to every
// frame since the anchor, including those already played.
void AudioSource::reanchor(Voice& v) {
  v.position = positionOf(v);
  v.anchorFrame = Time::frameCount();
}

bool AudioSource::ended(const Voice& v) const {
  if (v.backendGeneration != AudioBackend::generation()) return true;
  return !v.loop && positionOf(v) + kEndSlack >= v.clip->length;
}

// The source's volume is clamped before scaling and the product again: 0.5 with a scale of 3 gives
// 1, while 2 with a scale of 0.5 gives 0.5.
float AudioSource::effectiveVolume(const Voice& v) const {
  return mute ? 0.0f : std::clamp(std::clamp(volume, 0.0f, 1.0f) * v.volumeScale, 0.0f, 1.0f);
}

void AudioSource::dropEnded() {
  std::erase_if(voices_, [&](const Voice& v) {
    if (!ended(v)) return false;
    if (v.backendGeneration == AudioBackend::generation()) AudioBackend::current().stop(v.id);
    return true;
  });
}

void AudioSource::stopAll() {
  for (const Voice& v : voices_)
    if (v.backendGeneration == AudioBackend::generation()) AudioBackend::current().stop(v.id);
  voices_.clear();
}

// There is at most one, as Play removes the old one before it starts another. The pointer holds
// only until `voices_` changes.
AudioSource::Voice* AudioSource::mainVoice() {
  for (Voice& v : voices_)
    if (!v.oneShot) return &v;
  return nullptr;
}

VoiceId AudioSource::startVoice(const AudioClipPtr& c, float volumeScale, bool oneShot) {
  Voice v;
  v.clip = c;
  v.volumeScale = volumeScale;
  v.oneShot = oneShot;
  v.loop = loop && !oneShot;
  // Reads volumeScale, so that has to be set by now.
  v.volume = effectiveVolume(v);
  // A negative pitch becomes 0, which holds the voice at its position.
  v.rate = std::max(pitch, 0.0f);
  v.anchorFrame = Time::frameCount();
  v.backendGeneration = AudioBackend::generation();
  VoiceStart start;
  start.clip = c;
  start.source = object().ref();
  start.volume = v.volume;
  start.pitch = v.rate;
  start.loop = v.loop;
  start.oneShot = oneShot;
  v.id = AudioBackend::current().play(start);
  voices_.push_back(v);
  return v.id;
}

void AudioSource::Play() {
  if (!usable("Play")) return;
  dropEnded();
  // One-shots play on. No generation check is needed, since dropEnded has just removed voices of
  // earlier backends.
  std::erase_if(voices_, [](const Voice& v) {
    if (!v.oneShot) AudioBackend::current().stop(v.id);
    return !v.oneShot;
  });
  UnPause();
  if (clip) startVoice(clip, 1, false);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot || !usable("PlayOneShot")) return;
  dropEnded();
  startVoice(oneShot, std::max(volumeScale, 0.0f), true);
}

void AudioSource::Stop() { stopAll(); }

void AudioSource::Pause() {
  dropEnded();
  for (Voice& v : voices_)
    if (!v.paused) {
      // Once `paused` is set, positionOf ignores the frames since the anchor, so they are added
      // first.
      reanchor(v);
      v.paused = true;
      AudioBackend::current().pause(v.id);
    }
}

void AudioSource::UnPause() {
  for (Voice& v : voices_)
    if (v.paused) {
      v.paused = false;
      // Moving the anchor leaves out the frames spent paused.
      v.anchorFrame = Time::frameCount();
      AudioBackend::current().resume(v.id);
    }
}

// A voice held by a pitch of 0 still counts as playing; a paused one does not.
bool AudioSource::isPlaying() {
  dropEnded();
  return std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.paused; });
}

float AudioSource::time() {
  dropEnded();
  const Voice* v = mainVoice();
  if (!v) return 0;
  const double p = positionOf(*v);
  // A loop 25 seconds into a 10-second clip reports 5.
  return static_cast<float>(v->loop && v->clip->length > 0 ? std::fmod(p, static_cast<double>(v->clip->length)) : p);
}

void AudioSource::sync() {
  dropEnded();
  AudioBackend& backend = AudioBackend::current();
  const float rate = std::max(pitch, 0.0f);
  for (Voice& v : voices_) {
    // The voice keeps the last value sent, so the backend hears only of changes.
    if (const float vol = effectiveVolume(v); vol != v.volume) {
      v.volume = vol;
      backend.setVolume(v.id, vol);
    }
    if (rate != v.rate) {
      reanchor(v);
      v.rate = rate;
      backend.setPitch(v.id, rate);
    }
    if (!v.oneShot && loop != v.loop) {
      // When looping stops at position 25 in a 10-second clip, wrapping to 5 leaves 5 seconds to
      // play; unwrapped, the voice would count as ended at once.
      reanchor(v);
      // A clip that stops looping plays out the loop it is in.
      if (!loop && v.clip->length > 0) v.position = std::fmod(v.position, static_cast<double>(v.clip->length));
      v.loop = loop;
      backend.setLoop(v.id, loop);
    }
  }
}

// ---- AudioSources ----

void AudioSources::add(AudioSource& source) { sources_.emplace_back(&source); }

void AudioSources::step() {
  // Goes by index, so the walk stays valid if the list grows during a sync; dead references are
  // removed only afterwards.
  for (size_t i = 0; i < sources_.size(); ++i)
    if (AudioSource* s = sources_[i].get()) s->sync();
  std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r.get(); });
}

}  // namespace engine
