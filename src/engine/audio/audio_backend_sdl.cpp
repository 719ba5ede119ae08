#include "engine/audio/audio_backend_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <deque>
#include <map>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkSamples = 1024;  // per callback: about 23 ms of latency
constexpr int kChannels = 32;
constexpr int kMaxChannels = 256;
// Recently played clips stay decoded (a button sound between two clicks): at most this many bytes.
constexpr size_t kKeptDecodedBytes = 16u << 20;

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

using ChunkPtr = std::shared_ptr<Mix_Chunk>;

}  // namespace

struct SdlAudioBackend::Impl {
  struct Voice {
    int channel = -1;      // mixer channel, -1 when streamed or silent
    bool streamed = false;
    ChunkPtr chunk;
    float length = 0;      // seconds of the clip
    float rate = 1;        // pitch it was decoded for
    bool loop = false;
    bool paused = false;   // by pause()
    bool held = false;     // by a pitch of 0
    bool restartLooping = false;  // switched to looping after it was started without
    Uint32 started = 0;    // ticks; with `pausedFor`, how far it has played
    Uint32 pausedAt = 0;
    Uint32 pausedFor = 0;
    double lastStreamPosition = 0;
  };

  VoiceId next = 1;
  std::map<VoiceId, Voice> voices;
  std::vector<VoiceId> channelOwner = std::vector<VoiceId>(kChannels, 0);
  VoiceId streamOwner = 0;
  Mix_Music* stream = nullptr;
  std::map<std::pair<std::string, int>, std::weak_ptr<Mix_Chunk>> decoded;
  std::deque<std::pair<ChunkPtr, size_t>> kept;  // most recent last
  size_t keptBytes = 0;
  bool allPaused = false;

  ~Impl() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (stream) Mix_FreeMusic(stream);
    voices.clear();
    kept.clear();
    decoded.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool playing(VoiceId id, const Voice& v) const {
    if (v.streamed) return streamOwner == id && Mix_PlayingMusic();
    return v.channel >= 0 && channelOwner[v.channel] == id && Mix_Playing(v.channel);
  }

  // The clip decoded at a playback rate (1: as it is); a rate is made by resampling.
  ChunkPtr chunkFor(const AudioClip& clip, float rate) {
    const int rateKey = static_cast<int>(std::lround(rate * 100));
    const auto key = std::make_pair(clip.file.string(), rateKey);
    if (auto it = decoded.find(key); it != decoded.end())
      if (ChunkPtr c = it->second.lock()) return keep(c);
    ChunkPtr base;
    if (rateKey != 100) base = chunkFor(clip, 1.0f);
    else if (Mix_Chunk* c = Mix_LoadWAV(clip.file.c_str())) base = ChunkPtr(c, Mix_FreeChunk);
    if (!base) {
      Log::once(Log::Level::Warning, clip.file.string() + ": cannot be decoded (" + Mix_GetError() + "); it plays silent");
      return nullptr;
    }
    ChunkPtr c = rateKey == 100 ? base : resample(*base, rateKey / 100.0f);
    if (!c) return nullptr;
    decoded[key] = c;
    return keep(c);
  }

  ChunkPtr keep(const ChunkPtr& c) {
    std::erase_if(kept, [&](const auto& k) {
      if (k.first != c) return false;
      keptBytes -= k.second;
      return true;
    });
    kept.emplace_back(c, c->alen);
    keptBytes += c->alen;
    while (keptBytes > kKeptDecodedBytes && kept.size() > 1) {
      keptBytes -= kept.front().second;
      kept.pop_front();
    }
    return c;
  }

  // Stereo 16-bit samples (as decoded clips are), played `rate` times faster.
  ChunkPtr resample(const Mix_Chunk& in, float rate) {
    constexpr int ch = 2;
    const size_t frames = in.alen / (2 * ch);
    const size_t outFrames = static_cast<size_t>(frames / rate);
    if (frames < 2 || outFrames < 1) return nullptr;
    auto* buf = static_cast<Sint16*>(SDL_malloc(outFrames * ch * 2));
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!buf || !chunk) {
      SDL_free(buf);
      SDL_free(chunk);
      return nullptr;
    }
    const auto* src = reinterpret_cast<const Sint16*>(in.abuf);
    for (size_t i = 0; i < outFrames; ++i) {
      const double at = i * static_cast<double>(rate);
      const size_t a = std::min(static_cast<size_t>(at), frames - 1), b = std::min(a + 1, frames - 1);
      const double f = at - static_cast<double>(a);
      for (int c = 0; c < ch; ++c) buf[i * ch + c] = static_cast<Sint16>(src[a * ch + c] * (1 - f) + src[b * ch + c] * f);
    }
    chunk->allocated = 1;  // Mix_FreeChunk frees the samples and the chunk
    chunk->abuf = reinterpret_cast<Uint8*>(buf);
    chunk->alen = static_cast<Uint32>(outFrames * ch * 2);
    chunk->volume = MIX_MAX_VOLUME;
    return ChunkPtr(chunk, Mix_FreeChunk);
  }

  int startChannel(Mix_Chunk* chunk, bool loop) {
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 && static_cast<int>(channelOwner.size()) < kMaxChannels) {
      // Every channel is busy: more voices overlap than expected; make room for them.
      const int n = std::min(kMaxChannels, static_cast<int>(channelOwner.size()) * 2);
      Mix_AllocateChannels(n);
      channelOwner.resize(n, 0);
      ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (ch >= 0) {
      // The channel was free, so whichever voice had it before has ended.
      if (auto old = voices.find(channelOwner[ch]); old != voices.end()) old->second.channel = -1;
      channelOwner[ch] = 0;
    }
    return ch;
  }

  double elapsed(const Voice& v) const {
    const Uint32 now = v.paused || v.held ? v.pausedAt : SDL_GetTicks();
    return (now - v.started - v.pausedFor) / 1000.0;
  }

  void hold(Voice& v, bool on) {
    const bool wasStopped = v.paused || v.held;
    if (!wasStopped && on) v.pausedAt = SDL_GetTicks();
    if (v.channel >= 0) on ? Mix_Pause(v.channel) : Mix_Resume(v.channel);
    if (v.streamed) on ? Mix_PauseMusic() : Mix_ResumeMusic();
    if (wasStopped && !on) v.pausedFor += SDL_GetTicks() - v.pausedAt;
  }

  void stopStream() {
    Mix_HaltMusic();
    if (stream) Mix_FreeMusic(stream);
    stream = nullptr;
    streamOwner = 0;
  }
};

// Whether the machine has a sound card or a sound server to reach. Without either, SDL's
// drivers would each fail in turn, ALSA printing its own errors on the way.
bool soundReachable() {
  if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) return true;
  if (const char* p = std::getenv("PULSE_SERVER"); p && *p) return true;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec))
    if (e.path().filename().string().starts_with("pcm")) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
    for (const char* socket : {"pulse/native", "pipewire-0"})
      if (std::filesystem::exists(std::filesystem::path(run) / socket, ec)) return true;
  return false;
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string& error) {
  if (!soundReachable()) {
    error = "no sound card in /dev/snd and no sound server";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // Formats that fail to start here are reported when a clip of theirs is played.
  Mix_Init(MIX_INIT_OGG | MIX_INIT_OPUS);
  // Stereo 16-bit samples whatever the device plays (SDL converts), which resampling relies on.
  if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, kChunkSamples, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
    error = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(std::make_unique<Impl>()));
}

SdlAudioBackend::SdlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlAudioBackend::~SdlAudioBackend() = default;

VoiceId SdlAudioBackend::play(const VoiceStart& start) {
  Impl& s = *impl_;
  const VoiceId id = s.next++;
  Impl::Voice v;
  v.length = start.clip->length;
  v.loop = start.loop;
  v.started = SDL_GetTicks();
  const bool held = start.pitch <= 0;
  const float rate = held ? 1.0f : start.pitch;
  // Streams play at their own rate: only a clip at its normal pitch is streamed.
  if (!start.oneShot && start.clip->length >= kStreamFrom && s.streamOwner == 0 && std::fabs(rate - 1) < 0.005f) {
    if (Mix_Music* m = Mix_LoadMUS(start.clip->file.c_str())) {
      s.stream = m;
      s.streamOwner = id;
      v.streamed = true;
      Mix_VolumeMusic(mixVolume(start.volume));
      if (Mix_PlayMusic(m, start.loop ? -1 : 1) != 0) {
        Log::once(Log::Level::Warning, start.clip->file.string() + ": cannot be played (" + Mix_GetError() + ")");
        s.stopStream();
        v.streamed = false;
      }
    }
  }
  if (!v.streamed) {
    v.chunk = s.chunkFor(*start.clip, rate);
    v.rate = rate;
    if (v.chunk) {
      v.channel = s.startChannel(v.chunk.get(), start.loop);
      if (v.channel >= 0) {
        Mix_Volume(v.channel, mixVolume(start.volume));
        s.channelOwner[v.channel] = id;
      } else {
        Log::once(Log::Level::Warning, "audio: every mixer channel is busy; a sound is dropped");
      }
    }
  }
  if (held) s.hold(v, true);
  v.held = held;
  if (s.allPaused) {
    if (v.channel >= 0) Mix_Pause(v.channel);
    if (v.streamed) Mix_PauseMusic();
  }
  s.voices.emplace(id, std::move(v));
  return id;
}

void SdlAudioBackend::stop(VoiceId id) {
  Impl& s = *impl_;
  auto it = s.voices.find(id);
  if (it == s.voices.end()) return;
  Impl::Voice& v = it->second;
  if (v.streamed && s.streamOwner == id) s.stopStream();
  if (v.channel >= 0 && s.channelOwner[v.channel] == id) {
    Mix_HaltChannel(v.channel);
    s.channelOwner[v.channel] = 0;
  }
  s.voices.erase(it);
}

void SdlAudioBackend::pause(VoiceId id) {
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end() || it->second.paused) return;
  if (!it->second.held) impl_->hold(it->second, true);
  it->second.paused = true;
}

void SdlAudioBackend::resume(VoiceId id) {
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end() || !it->second.paused) return;
  it->second.paused = false;
  if (!it->second.held && !impl_->allPaused) impl_->hold(it->second, false);
}

void SdlAudioBackend::setVolume(VoiceId id, float volume) {
  Impl& s = *impl_;
  auto it = s.voices.find(id);
  if (it == s.voices.end()) return;
  if (it->second.streamed && s.streamOwner == id) Mix_VolumeMusic(mixVolume(volume));
  if (it->second.channel >= 0 && s.channelOwner[it->second.channel] == id) Mix_Volume(it->second.channel, mixVolume(volume));
}

void SdlAudioBackend::setPitch(VoiceId id, float pitch) {
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return;
  Impl::Voice& v = it->second;
  const bool held = pitch <= 0;
  if (held != v.held) {
    if (!v.paused && !impl_->allPaused) impl_->hold(v, held);
    v.held = held;
  }
  if (!held && std::fabs(pitch - v.rate) >= 0.005f)
    Log::once(Log::Level::Info, "audio: a pitch changed while its sound plays takes effect when the sound is played again");
}

void SdlAudioBackend::setLoop(VoiceId id, bool loop) {
  Impl& s = *impl_;
  auto it = s.voices.find(id);
  if (it == s.voices.end() || it->second.loop == loop) return;
  Impl::Voice& v = it->second;
  v.loop = loop;
  if (loop) {
    v.restartLooping = true;  // plays out this pass; update() starts it again, looping
    return;
  }
  v.restartLooping = false;
  if (v.channel >= 0 && s.channelOwner[v.channel] == id && v.length > 0) {
    // The channel loops for ever; let it end where the pass it is in ends.
    const double pass = v.length / std::max(v.rate, 0.01f);
    const double left = pass - std::fmod(s.elapsed(v), pass);
    Mix_ExpireChannel(v.channel, std::max(1, static_cast<int>(left * 1000)));
  }
  if (v.streamed) v.lastStreamPosition = Mix_GetMusicPosition(s.stream);
}

void SdlAudioBackend::pauseAll(bool paused) {
  Impl& s = *impl_;
  if (paused == s.allPaused) return;
  s.allPaused = paused;
  for (auto& [id, v] : s.voices)
    if (!v.paused && !v.held) s.hold(v, paused);
}

void SdlAudioBackend::update() {
  Impl& s = *impl_;
  for (auto it = s.voices.begin(); it != s.voices.end();) {
    const VoiceId id = it->first;
    Impl::Voice& v = it->second;
    if (v.streamed && s.streamOwner == id && !v.loop && Mix_PlayingMusic()) {
      // A stream started looping that should not loop any more stops when it wraps round.
      const double pos = Mix_GetMusicPosition(s.stream);
      if (pos >= 0 && pos + 0.05 < v.lastStreamPosition) s.stopStream();
      v.lastStreamPosition = pos;
    }
    if (v.paused || v.held || s.allPaused || s.playing(id, v)) {
      ++it;
      continue;
    }
    if (v.restartLooping) {
      v.restartLooping = false;
      if (v.streamed && s.stream && s.streamOwner == id) {
        Mix_PlayMusic(s.stream, -1);
      } else if (v.chunk) {
        if (v.channel >= 0 && s.channelOwner[v.channel] == id) s.channelOwner[v.channel] = 0;
        v.channel = -1;
        v.channel = s.startChannel(v.chunk.get(), true);
        if (v.channel >= 0) s.channelOwner[v.channel] = id;
      }
      ++it;
      continue;
    }
    // Played out: the source ends the voice by its clip's length; the samples can go now.
    if (v.streamed && s.streamOwner == id) s.stopStream();
    if (v.channel >= 0 && s.channelOwner[v.channel] == id) s.channelOwner[v.channel] = 0;
    it = s.voices.erase(it);
  }
}

int SdlAudioBackend::playingVoices() const {
  int n = 0;
  for (const auto& [id, v] : impl_->voices) n += impl_->playing(id, v) ? 1 : 0;
  return n;
}

bool SdlAudioBackend::isStreamed(VoiceId id) const {
  auto it = impl_->voices.find(id);
  return it != impl_->voices.end() && it->second.streamed && impl_->streamOwner == id;
}

}  // namespace engine
