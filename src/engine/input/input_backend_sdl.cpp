/*
 * Collects SDL events between frames and turns them into one InputFrame per frame. handle() keeps
 * two records for keys, mouse buttons and controller buttons: what is held now, and a pulse for
 * what went down since the last fill(). fill() reports the union and clears the pulses, so a press
 * and release between two frames still shows as held for one frame. Fingers get the same effect
 * from two flags on each entry. Events of a frame therefore have to be handled before its fill(),
 * and setScreen() has to come before the touch events it should scale.
 */
#include "engine/input/input_backend_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

#include "engine/core/log.h"

namespace engine {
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

// Letters and digits are mapped by offset, which needs A to Z and Num0 to Num9 to stay contiguous
// and in order in Key: SDLK_c is 2 past SDLK_a, so it gives Key::C. Other keys are looked up in
// kKeys, and a key in neither place yields nullopt and is ignored by handle().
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

// Rescales the range outside the dead zone back to 0..1, so the value grows from 0 at the edge of
// the band instead of jumping to 0.25. A raw value near 20479 is 0.625 of full deflection and
// becomes (0.625 - 0.25) / 0.75 = 0.5. The clamp is for -32768, which divides to slightly less
// than -1.
float stick(Sint16 raw) {
  const float v = std::clamp(raw / 32767.0f, -1.0f, 1.0f);
  const float a = std::fabs(v);
  return a <= kStickDeadZone ? 0.0f : std::copysign((a - kStickDeadZone) / (1 - kStickDeadZone), v);
}

constexpr int kButtons = SDL_CONTROLLER_BUTTON_MAX;
// Differs from SDL_MOUSE_TOUCHID, which is -1, so an entry made here from the mouse never matches
// one SDL reports.
constexpr Sint64 kMouseTouch = -2;  // the touch device id of the mouse's finger

}  // namespace

// With no calibration, a reading of (9.80665, 0, 0) gives (-1, 0, 0). The calibration is applied
// to the raw reading, the same space in which calibrationFor() computes it.
Vec3 controllerAcceleration(Vec3 reading, const Quat& calibration) { return -(calibration * reading) / kStandardGravity; }

// Builds the shortest rotation from the reading's direction to +y; its length does not matter. A
// reading of (0, 0, 9.8) gives d = 0, so a quarter turn about (-1, 0, 0). A reading near zero has
// no direction and gives the identity.
Quat calibrationFor(Vec3 upright) {
  const float len = glm::length(upright);
  if (len < 1e-3f) return Quat(1, 0, 0, 0);
  const Vec3 from = upright / len, to(0, 1, 0);
  const float d = glm::dot(from, to);
  // Near d = 1 or -1 the cross product below shrinks to zero and cannot be normalised into an
  // axis, so both ends are handled apart. This also keeps d inside the domain of acos.
  if (d > 0.9999f) return Quat(1, 0, 0, 0);
  if (d < -0.9999f) return glm::angleAxis(glm::pi<float>(), Vec3(0, 0, 1));  // upside down: half a turn about the view axis
  return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(from, to)));
}

struct SdlInputBackend::Impl {
  struct Finger {
    Sint64 touch = 0, finger = 0;
    int id = 0;
    Vec2 position{0.0f};
    // True from the moment the finger is added until fill() reports it; fingerUp() uses it to
    // choose between erasing the entry and keeping it for one frame.
    bool downSinceFill = false;
    bool lifted = false;  // up again before a frame saw it: reported once, then dropped
  };
  struct Pad {
    SDL_GameController* controller = nullptr;
    // held follows the up and down events; pulse gathers presses until fill() clears it.
    std::bitset<kButtons> held, pulse;
    float axisX = 0, axisY = 0;
    bool accel = false;
    Quat calibration{1, 0, 0, 0};
  };

  std::bitset<kKeyCount> keys, keysPulse;
  std::array<bool, kMouseButtonCount> mouse{}, mousePulse{};
  Vec2 mouseWindow{0.0f};
  std::vector<Finger> fingers;
  std::map<SDL_JoystickID, Pad> pads;
  int pixelW = 1280, pixelH = 720, windowW = 1280, windowH = 720;
  // Whether accel holds an earlier value to smooth from; when false, the next reading is taken as
  // it is.
  bool haveAccel = false;
  Vec3 accel{0, -1, 0};

  // Scales window coordinates to pixels and flips y. With a 1280 x 720 window drawn at 2560 x
  // 1440, (100, 50) becomes (200, 1340).
  Vec2 fromWindow(float x, float y) const {
    const float sx = windowW > 0 ? static_cast<float>(pixelW) / windowW : 1.0f;
    const float sy = windowH > 0 ? static_cast<float>(pixelH) / windowH : 1.0f;
    return Vec2(x * sx, pixelH - y * sy);
  }
  // Touch coordinates run 0..1 with y down: (0.5, 0.25) on 1280 x 720 becomes (640, 540).
  Vec2 fromNormalised(float x, float y) const { return Vec2(x * pixelW, (1 - y) * pixelH); }

  // Returns the lowest id not in use: with 0 and 2 taken, 1. Lifted entries still count, so an id
  // is not handed out again before fill() has reported its old finger.
  int freeFingerId() const {
    for (int id = 0;; ++id)
      if (std::none_of(fingers.begin(), fingers.end(), [id](const Finger& f) { return f.id == id; })) return id;
  }
  // Skips lifted entries, so a second tap by the same SDL finger within one frame becomes a new
  // touch. The pointer is valid only until the fingers vector changes.
  Finger* finger(Sint64 touch, Sint64 id) {
    for (Finger& f : fingers)
      if (f.touch == touch && f.finger == id && !f.lifted) return &f;
    return nullptr;
  }
  // Serves both down and motion events: a known finger only moves, an unknown one is added.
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
          // A frame has already reported this finger, so leaving it out of the next one is enough
          // to signal the lift. The erase invalidates the iterator, hence the return right after
          // the branch.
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
    // Pads are keyed by instance id, which the later button, axis and removal events carry; the
    // device index only serves to open the controller.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    // The same controller can arrive twice, from openControllers() and from SDL's device-added
    // event.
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
  // Dropping the entry also drops its held buttons, stick values and calibration, so nothing stays
  // pressed after unplugging.
  void close(SDL_JoystickID id) {
    auto it = pads.find(id);
    if (it == pads.end()) return;
    SDL_GameControllerClose(it->second.controller);
    pads.erase(it);
  }
  // With several motion controllers, the one with the lowest instance id wins, as the map is
  // ordered by it.
  Pad* motionPad() {
    for (auto& [id, p] : pads)
      if (p.accel) return &p;
    return nullptr;
  }
  // Works from the raw sensor reading, so calibrating again replaces the old turn instead of
  // adding to it. A failed read keeps the previous calibration.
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

// Sizes are kept at 1 or more so the scale never divides by zero. The mouse is stored in window
// coordinates and follows a resize at the next fill(), while stored finger positions stay in the
// old pixels until their next event.
void SdlInputBackend::setScreen(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight) {
  impl_->pixelW = std::max(1, pixelWidth);
  impl_->pixelH = std::max(1, pixelHeight);
  impl_->windowW = std::max(1, windowWidth);
  impl_->windowH = std::max(1, windowHeight);
}

// Clears what is held but leaves the pulses, so a press no frame has seen yet is still reported
// once.
void SdlInputBackend::releaseAll() {
  Impl& s = *impl_;
  s.keys.reset();
  s.mouse.fill(false);
  for (auto& [id, p] : s.pads) {
    p.held.reset();
    p.axisX = p.axisY = 0;
  }
  // Fingers already reported go at once; the rest are marked lifted, so fill() shows them for one
  // frame and then drops them.
  std::erase_if(s.fingers, [](const Impl::Finger& f) { return !f.downSinceFill; });
  for (Impl::Finger& f : s.fingers) f.lifted = true;
}

void SdlInputBackend::openControllers(const std::filesystem::path& mappings) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(mappings, ec)) {
    // Mappings go in before the loop below, because SDL_IsGameController() accepts only devices
    // that have one.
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
      // Only real presses count; otherwise a repeat could press a key again after releaseAll() let
      // go of it.
      if (e.key.repeat) break;
      const std::optional<Key> k = keyOf(e.key.keysym.sym);
      if (!k) break;
      const size_t i = static_cast<size_t>(*k);
      const bool down = e.type == SDL_KEYDOWN;
      s.keys.set(i, down);
      if (down) s.keysPulse.set(i);
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a touch, seen as a finger already
      s.mouseWindow = Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      // The mouse finger exists only between left button down and up, so plain pointer movement
      // creates no touch.
      if (Impl::Finger* f = s.finger(kMouseTouch, 0)) f->position = s.fromWindow(s.mouseWindow.x, s.mouseWindow.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (b < 0) break;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      s.mouseWindow = Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      s.mouse[b] = down;
      if (down) s.mousePulse[b] = true;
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
      // The range check comes first because bitset::set throws on an index past its size.
      if (it == s.pads.end() || e.cbutton.button >= kButtons) break;
      Impl::Pad& p = it->second;
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      p.held.set(e.cbutton.button, down);
      if (down) p.pulse.set(e.cbutton.button);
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

// The frame still holds last frame's values, so everything is overwritten or cleared except the
// acceleration, which is written only when a motion sensor delivers a reading.
void SdlInputBackend::fill(InputFrame& f) {
  Impl& s = *impl_;
  f.screenWidth = s.pixelW;
  f.screenHeight = s.pixelH;
  f.keys = s.keys | s.keysPulse;
  s.keysPulse.reset();
  for (int i = 0; i < kMouseButtonCount; ++i) {
    f.mouseButtons[i] = s.mouse[i] || s.mousePulse[i];
    s.mousePulse[i] = false;
  }
  f.mousePosition = s.fromWindow(s.mouseWindow.x, s.mouseWindow.y);

  f.buttons.fill(false);
  f.axes.fill(0.0f);
  for (auto& [id, p] : s.pads) {
    // Controller keys are added to f.keys after the keyboard state was assigned above; the other
    // order would lose them.
    const std::bitset<kButtons> pressed = p.held | p.pulse;
    p.pulse.reset();
    if (pressed.any()) f.buttons[static_cast<int>(InputButton::Remote)] = true;
    for (const PadBinding& b : kPad) {
      if (!pressed.test(b.button)) continue;
      if (b.key) f.keys.set(static_cast<size_t>(*b.key));
      if (b.named) f.buttons[static_cast<int>(*b.named)] = true;
    }
    // The stick with the largest deflection of all controllers wins.
    auto stronger = [](float& into, float v) {
      // Compares magnitudes but keeps the sign: 0.4 and then -0.7 leaves -0.7. On a tie the
      // earlier value stays.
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
  // Runs after the loop so that a lifted finger is reported before it goes.
  std::erase_if(s.fingers, [](const Impl::Finger& finger) { return finger.lifted; });

  if (Impl::Pad* p = s.motionPad()) {
    float data[3] = {0, 0, 0};
    if (SDL_GameControllerGetSensorData(p->controller, SDL_SENSOR_ACCEL, data, 3) == 0) {
      const Vec3 target = controllerAcceleration(Vec3(data[0], data[1], data[2]), p->calibration);
      // Each frame closes half the remaining gap: going from 0 to 1 reads 0.5, 0.75, 0.875.
      s.accel = s.haveAccel ? s.accel + (target - s.accel) * kAccelSmoothing : target;
      s.haveAccel = true;
      f.acceleration = s.accel;
    }
  } else {
    // Without a motion controller the smoothing is forgotten, so one connected later starts at its
    // own reading instead of blending from a stale one.
    s.haveAccel = false;
  }
}

}  // namespace engine
