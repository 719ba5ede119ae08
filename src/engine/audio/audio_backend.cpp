/*
 * Chooses which backend receives voices and implements the one that only records them. A
 * process-wide backend is created on first use and replaced by install, while a thread-local
 * pointer, set for the life of a Silent, takes precedence on its own thread. The recording backend
 * appends one entry per voice, and later calls edit that entry until stop gives it an end frame.
 */
#include "engine/audio/audio_backend.h"

#include <atomic>

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace engine {
namespace {
struct Installed {
  std::unique_ptr<AudioBackend> backend = std::make_unique<RecordingAudioBackend>();
  uint64_t generation = 1;
};
Installed& installed() {
  static Installed i;
  return i;
}
// A thread's own backend while it holds an AudioBackend::Silent, and that backend's generation.
thread_local AudioBackend* threadBackend = nullptr;
thread_local uint64_t threadGeneration = 0;
std::atomic<uint64_t> silentGenerations{0};
}  // namespace

AudioBackend& AudioBackend::install(std::unique_ptr<AudioBackend> backend) {
  Installed& i = installed();
  // The previous backend is destroyed here, so references from an earlier current() or install()
  // dangle afterwards.
  i.backend = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
  // A new recording backend numbers its voices from 1 again, so an id means something only
  // together with its generation.
  ++i.generation;
  return *i.backend;
}

AudioBackend& AudioBackend::current() { return threadBackend ? *threadBackend : *installed().backend; }

uint64_t AudioBackend::generation() { return threadBackend ? threadGeneration : installed().generation; }

// The generation is counted apart from installs, from the top down, so no voice takes it for the
// installed backend's.
AudioBackend::Silent::Silent()
    : own_(std::make_unique<RecordingAudioBackend>()),
      backend_(threadBackend, own_.get()),
      generation_(threadGeneration, ~uint64_t{0} - silentGenerations.fetch_add(1)) {}

RecordingAudioBackend& RecordingAudioBackend::installNew() {
  return static_cast<RecordingAudioBackend&>(install(std::make_unique<RecordingAudioBackend>()));
}

VoiceId RecordingAudioBackend::play(const VoiceStart& v) {
  Voice r;
  r.id = nextId_++;
  r.clip = v.clip ? v.clip->name : std::string();
  r.resourceName = v.clip ? v.clip->resourceName : std::string();
  r.source = v.source;
  // The path is copied as text so the record can still name the source after the object is gone or
  // renamed.
  if (const Object* o = v.source.get()) r.sourcePath = o->path();
  r.startFrame = Time::frameCount();
  r.startVolume = r.volume = v.volume;
  r.pitch = v.pitch;
  r.loop = v.loop;
  r.oneShot = v.oneShot;
  voices_.push_back(std::move(r));
  return voices_.back().id;
}

// Returns null for an unknown or ended voice, which is how the setters ignore such ids. Searches
// from the newest entry back.
RecordingAudioBackend::Voice* RecordingAudioBackend::live(VoiceId id) {
  for (auto it = voices_.rbegin(); it != voices_.rend(); ++it)
    if (it->id == id) return it->playing() ? &*it : nullptr;
  return nullptr;
}

void RecordingAudioBackend::stop(VoiceId id) {
  // A second stop finds no live voice, so the first end frame stands.
  if (Voice* v = live(id)) v->endFrame = Time::frameCount();
}

void RecordingAudioBackend::pause(VoiceId id) {
  if (Voice* v = live(id)) v->paused = true;
}

void RecordingAudioBackend::resume(VoiceId id) {
  if (Voice* v = live(id)) v->paused = false;
}

void RecordingAudioBackend::setVolume(VoiceId id, float volume) {
  if (Voice* v = live(id)) v->volume = volume;
}

void RecordingAudioBackend::setPitch(VoiceId id, float pitch) {
  if (Voice* v = live(id)) v->pitch = pitch;
}

void RecordingAudioBackend::setLoop(VoiceId id, bool loop) {
  if (Voice* v = live(id)) v->loop = loop;
}

// The pointers lead into voices_: a later play may reallocate it and clear empties it, so use them
// before either.
std::vector<const RecordingAudioBackend::Voice*> RecordingAudioBackend::playing() const {
  std::vector<const Voice*> r;
  for (const Voice& v : voices_)
    if (v.playing()) r.push_back(&v);
  return r;
}

const RecordingAudioBackend::Voice* RecordingAudioBackend::find(VoiceId id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

}  // namespace engine
