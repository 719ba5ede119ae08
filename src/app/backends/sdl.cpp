#include "app/backends/sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/log.h"

namespace app {
using namespace engine;

// ---- input: keyboard, mouse, touch screens, game controllers ----

namespace {

constexpr float kStandardGravity = 9.80665f;  // SDL_STANDARD_GRAVITY
// Stick values inside this band read as 0 (a resting stick drifts a little).
constexpr float kStickDeadZone = 0.25f;
// Each frame the reported acceleration moves this far toward the sensor's reading, which
// takes the jitter out of a hand-held controller without a noticeable lag.
constexpr float kAccelSmoothing = 0.5f;

struct KeyBinding {
  SDL_Keycode code;
  Key key;
};
// Letters and digits by the symbol on the key, so a hint that names a key names the one pressed.
const KeyBinding kKeys[] = {
    {SDLK_LEFT, Key::Left}, {SDLK_RIGHT, Key::Right}, {SDLK_UP, Key::Up}, {SDLK_DOWN, Key::Down},
    {SDLK_SPACE, Key::Space}, {SDLK_RETURN, Key::Return}, {SDLK_KP_ENTER, Key::KeypadEnter},
    {SDLK_ESCAPE, Key::Escape}, {SDLK_BACKSPACE, Key::Backspace}, {SDLK_TAB, Key::Tab},
    {SDLK_DELETE, Key::Delete}, {SDLK_INSERT, Key::Insert}, {SDLK_HOME, Key::Home}, {SDLK_END, Key::End},
    {SDLK_PAGEUP, Key::PageUp}, {SDLK_PAGEDOWN, Key::PageDown},
    {SDLK_LSHIFT, Key::LeftShift}, {SDLK_RSHIFT, Key::RightShift}, {SDLK_LCTRL, Key::LeftCtrl},
    {SDLK_RCTRL, Key::RightCtrl}, {SDLK_LALT, Key::LeftAlt}, {SDLK_RALT, Key::RightAlt},
    {SDLK_F1, Key::F1}, {SDLK_F2, Key::F2}, {SDLK_F3, Key::F3}, {SDLK_F4, Key::F4}, {SDLK_F5, Key::F5},
    {SDLK_F6, Key::F6}, {SDLK_F7, Key::F7}, {SDLK_F8, Key::F8}, {SDLK_F9, Key::F9}, {SDLK_F10, Key::F10},
    {SDLK_F11, Key::F11}, {SDLK_F12, Key::F12},
};

std::optional<Key> keyOf(SDL_Keycode code) {
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
  for (const KeyBinding& b : kKeys)
    if (b.code == code) return b.key;
  return std::nullopt;
}

// What each controller button does, besides holding "Remote".
struct PadBinding {
  SDL_GameControllerButton button;
  std::optional<Key> key;
  std::optional<InputButton> named;
  bool calibrates = false;
};
const PadBinding kPad[] = {
    {SDL_CONTROLLER_BUTTON_A, Key::Space, InputButton::Submit},
    {SDL_CONTROLLER_BUTTON_B, std::nullopt, InputButton::Cancel},
    {SDL_CONTROLLER_BUTTON_START, Key::Escape, std::nullopt},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::Q, std::nullopt},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::E, std::nullopt},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left, std::nullopt},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right, std::nullopt},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up, std::nullopt},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down, std::nullopt},
    {SDL_CONTROLLER_BUTTON_BACK, std::nullopt, std::nullopt, true},
};

float stick(Sint16 raw) {
  const float v = std::clamp(raw / 32767.0f, -1.0f, 1.0f);
  const float a = std::fabs(v);
  return a <= kStickDeadZone ? 0.0f : std::copysign((a - kStickDeadZone) / (1 - kStickDeadZone), v);
}

constexpr int kButtons = SDL_CONTROLLER_BUTTON_MAX;
constexpr Sint64 kMouseTouch = -2;  // the touch device id of the mouse's finger

// The held state of N keys or buttons, turned into one state a frame so that no press is lost:
// a press shorter than a frame is reported as held for one frame, and a second press that
// comes before a frame saw the first one's release (a quick double press) is reported as a
// released frame and then a held one, so it counts as a press of its own.
template <size_t N>
class PressLatch {
public:
  /// A key or button going down (a press) or up.
  void set(size_t i, bool down) {
    held_.set(i, down);
    if (down && pending_[i] < kMostPending) ++pending_[i];
  }
  /// Lets go of everything held; presses no frame has shown yet are still shown.
  void releaseAll() { held_.reset(); }
  /// The state to report this frame.
  const std::bitset<N>& next() {
    for (size_t i = 0; i < N; ++i) {
      if (pending_[i] == 0) {
        shown_[i] = held_[i];
      } else if (shown_[i]) {
        shown_.reset(i);  // the release between two presses gets a frame of its own
      } else {
        shown_.set(i);
        --pending_[i];
      }
    }
    return shown_;
  }

private:
  // Presses beyond this many within a few frames are dropped, so a stuck or bouncing switch
  // cannot queue a long run of them.
  static constexpr uint8_t kMostPending = 3;
  std::bitset<N> held_, shown_;
  std::array<uint8_t, N> pending_{};
};

}  // namespace

Vec3 controllerAcceleration(Vec3 reading, const Quat& calibration) { return -(calibration * reading) / kStandardGravity; }

Quat calibrationFor(Vec3 upright) {
  const float len = glm::length(upright);
  if (len < 1e-3f) return Quat(1, 0, 0, 0);
  const Vec3 from = upright / len, to(0, 1, 0);
  const float d = glm::dot(from, to);
  if (d > 0.9999f) return Quat(1, 0, 0, 0);
  if (d < -0.9999f) return glm::angleAxis(glm::pi<float>(), Vec3(0, 0, 1));  // upside down: half a turn about the view axis
  return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(from, to)));
}

struct SdlInputBackend::Impl {
  struct Finger {
    Sint64 touch = 0, finger = 0;
    int id = 0;
    Vec2 position{0.0f};
    bool downSinceFill = false;
    bool lifted = false;  // up again before a frame saw it: reported once, then dropped
  };
  struct Pad {
    SDL_GameController* controller = nullptr;
    PressLatch<kButtons> buttons;
    float axisX = 0, axisY = 0;
    bool accel = false;
    Quat calibration{1, 0, 0, 0};
  };

  PressLatch<kKeyCount> keys;
  PressLatch<kMouseButtonCount> mouse;
  Vec2 mouseWindow{0.0f};
  std::vector<Finger> fingers;
  std::map<SDL_JoystickID, Pad> pads;
  int pixelW = 1280, pixelH = 720, windowW = 1280, windowH = 720;
  bool haveAccel = false;
  std::optional<engine::Vec3> deviceReading;
  Vec3 accel{0, -1, 0};

  Vec2 fromWindow(float x, float y) const {
    const float sx = windowW > 0 ? static_cast<float>(pixelW) / windowW : 1.0f;
    const float sy = windowH > 0 ? static_cast<float>(pixelH) / windowH : 1.0f;
    return Vec2(x * sx, pixelH - y * sy);
  }
  Vec2 fromNormalised(float x, float y) const { return Vec2(x * pixelW, (1 - y) * pixelH); }

  int freeFingerId() const {
    for (int id = 0;; ++id)
      if (std::none_of(fingers.begin(), fingers.end(), [id](const Finger& f) { return f.id == id; })) return id;
  }
  Finger* finger(Sint64 touch, Sint64 id) {
    for (Finger& f : fingers)
      if (f.touch == touch && f.finger == id && !f.lifted) return &f;
    return nullptr;
  }
  void fingerDown(Sint64 touch, Sint64 id, Vec2 at) {
    if (Finger* f = finger(touch, id)) {
      f->position = at;
      return;
    }
    fingers.push_back({touch, id, freeFingerId(), at, true, false});
  }
  void fingerUp(Sint64 touch, Sint64 id, Vec2 at) {
    for (auto it = fingers.begin(); it != fingers.end(); ++it)
      if (it->touch == touch && it->finger == id && !it->lifted) {
        // A tap shorter than a frame is still seen for one frame.
        if (it->downSinceFill) {
          it->position = at;
          it->lifted = true;
        } else {
          fingers.erase(it);
        }
        return;
      }
  }

  void open(int deviceIndex) {
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
      Log::warning(std::string("controller ") + std::to_string(deviceIndex) + " cannot be opened: " + SDL_GetError());
      return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    if (pads.count(id)) {
      SDL_GameControllerClose(gc);  // opened before; this only dropped the extra reference
      return;
    }
    Pad& p = pads[id];
    p.controller = gc;
    if (SDL_GameControllerHasSensor(gc, SDL_SENSOR_ACCEL) && SDL_GameControllerSetSensorEnabled(gc, SDL_SENSOR_ACCEL, SDL_TRUE) == 0) p.accel = true;
    const char* name = SDL_GameControllerName(gc);
    Log::info(std::string("controller connected: ") + (name ? name : "unnamed") + (p.accel ? " (motion sensor: tilt it to turn the level; Back calibrates)" : ""));
  }
  void close(SDL_JoystickID id) {
    auto it = pads.find(id);
    if (it == pads.end()) return;
    SDL_GameControllerClose(it->second.controller);
    pads.erase(it);
  }
  Pad* motionPad() {
    for (auto& [id, p] : pads)
      if (p.accel) return &p;
    return nullptr;
  }
  void calibrate(Pad& p) {
    float data[3] = {0, 0, 0};
    if (!p.accel || SDL_GameControllerGetSensorData(p.controller, SDL_SENSOR_ACCEL, data, 3) != 0) return;
    p.calibration = calibrationFor(Vec3(data[0], data[1], data[2]));
    Log::info("controller motion sensor calibrated: the way it is held now reads as upright");
  }
};

SdlInputBackend::SdlInputBackend() : impl_(std::make_unique<Impl>()) {}

SdlInputBackend::~SdlInputBackend() {
  for (auto& [id, p] : impl_->pads) SDL_GameControllerClose(p.controller);
}

void SdlInputBackend::setScreen(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight) {
  impl_->pixelW = std::max(1, pixelWidth);
  impl_->pixelH = std::max(1, pixelHeight);
  impl_->windowW = std::max(1, windowWidth);
  impl_->windowH = std::max(1, windowHeight);
}

void SdlInputBackend::releaseAll() {
  Impl& s = *impl_;
  s.keys.releaseAll();
  s.mouse.releaseAll();
  for (auto& [id, p] : s.pads) {
    p.buttons.releaseAll();
    p.axisX = p.axisY = 0;
  }
  std::erase_if(s.fingers, [](const Impl::Finger& f) { return !f.downSinceFill; });
  for (Impl::Finger& f : s.fingers) f.lifted = true;
}

void SdlInputBackend::openControllers(const std::filesystem::path& mappings) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(mappings, ec)) {
    const int n = SDL_GameControllerAddMappingsFromFile(mappings.c_str());
    if (n < 0)
      Log::warning(mappings.string() + ": controller mappings not loaded: " + SDL_GetError());
    else
      Log::info(mappings.string() + ": " + std::to_string(n) + " controller mappings loaded");
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) impl_->open(i);
}

int SdlInputBackend::controllerCount() const { return static_cast<int>(impl_->pads.size()); }
bool SdlInputBackend::hasMotionSensor() const { return impl_->motionPad() != nullptr; }

void SdlInputBackend::handle(const SDL_Event& e) {
  Impl& s = *impl_;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;
      const std::optional<Key> k = keyOf(e.key.keysym.sym);
      if (!k) break;
      const size_t i = static_cast<size_t>(*k);
      s.keys.set(i, e.type == SDL_KEYDOWN);
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a touch, seen as a finger already
      s.mouseWindow = Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      if (Impl::Finger* f = s.finger(kMouseTouch, 0)) f->position = s.fromWindow(s.mouseWindow.x, s.mouseWindow.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (b < 0) break;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      s.mouseWindow = Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      s.mouse.set(static_cast<size_t>(b), down);
      if (b == 0) {
        const Vec2 at = s.fromWindow(s.mouseWindow.x, s.mouseWindow.y);
        if (down)
          s.fingerDown(kMouseTouch, 0, at);
        else
          s.fingerUp(kMouseTouch, 0, at);
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
      s.fingerDown(e.tfinger.touchId, e.tfinger.fingerId, s.fromNormalised(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      s.fingerUp(e.tfinger.touchId, e.tfinger.fingerId, s.fromNormalised(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_CONTROLLERDEVICEADDED:
      s.open(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      s.close(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto it = s.pads.find(e.cbutton.which);
      if (it == s.pads.end() || e.cbutton.button >= kButtons) break;
      Impl::Pad& p = it->second;
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      p.buttons.set(e.cbutton.button, down);
      if (down && e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) s.calibrate(p);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto it = s.pads.find(e.caxis.which);
      if (it == s.pads.end()) break;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) it->second.axisX = stick(e.caxis.value);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) it->second.axisY = -stick(e.caxis.value);  // SDL's y points down
      break;
    }
    default:
      break;
  }
}

void SdlInputBackend::fill(InputFrame& f) {
  Impl& s = *impl_;
  f.screenWidth = s.pixelW;
  f.screenHeight = s.pixelH;
  f.keys = s.keys.next();
  const std::bitset<kMouseButtonCount>& mouse = s.mouse.next();
  for (size_t i = 0; i < kMouseButtonCount; ++i) f.mouseButtons[i] = mouse[i];
  f.mousePosition = s.fromWindow(s.mouseWindow.x, s.mouseWindow.y);

  f.buttons.fill(false);
  f.axes.fill(0.0f);
  for (auto& [id, p] : s.pads) {
    const std::bitset<kButtons>& pressed = p.buttons.next();
    if (pressed.any()) f.buttons[static_cast<int>(InputButton::Remote)] = true;
    for (const PadBinding& b : kPad) {
      if (!pressed.test(b.button)) continue;
      if (b.key) f.keys.set(static_cast<size_t>(*b.key));
      if (b.named) f.buttons[static_cast<int>(*b.named)] = true;
    }
    // The stick with the largest deflection of all controllers wins.
    auto stronger = [](float& into, float v) {
      if (std::fabs(v) > std::fabs(into)) into = v;
    };
    stronger(f.axes[static_cast<int>(InputAxis::Horizontal)], p.axisX);
    stronger(f.axes[static_cast<int>(InputAxis::Vertical)], p.axisY);
    stronger(f.axes[static_cast<int>(InputAxis::Remote)], p.axisX);
  }

  f.fingers.clear();
  for (Impl::Finger& finger : s.fingers) {
    f.fingers.push_back({finger.id, finger.position});
    finger.downSinceFill = false;
  }
  std::erase_if(s.fingers, [](const Impl::Finger& finger) { return finger.lifted; });

  if (Impl::Pad* p = s.motionPad()) {
    float data[3] = {0, 0, 0};
    if (SDL_GameControllerGetSensorData(p->controller, SDL_SENSOR_ACCEL, data, 3) == 0) {
      const Vec3 target = controllerAcceleration(Vec3(data[0], data[1], data[2]), p->calibration);
      s.accel = s.haveAccel ? s.accel + (target - s.accel) * kAccelSmoothing : target;
      s.haveAccel = true;
      f.acceleration = s.accel;
    }
  } else if (s.deviceReading) {
    const engine::Vec3 target = controllerAcceleration(*s.deviceReading, engine::Quat(1, 0, 0, 0));
    s.accel = s.haveAccel ? s.accel + (target - s.accel) * kAccelSmoothing : target;
    s.haveAccel = true;
    f.acceleration = s.accel;
  } else {
    s.haveAccel = false;
  }
}

void SdlInputBackend::setDeviceReading(std::optional<engine::Vec3> reading) { impl_->deviceReading = reading; }

// ---- audio: SDL_mixer ----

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
#ifdef __EMSCRIPTEN__
  return true;  // WebAudio: the page's sound starts with its first tap or key
#endif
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

// ---- device services ----

void SdlDesktopServices::applySleepTimeout(int timeout) {
  if (timeout == kNeverSleep)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace app
