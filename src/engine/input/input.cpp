/*
 * Turns the input backend's report into per-frame key, button, axis, mouse and touch state, and
 * serves it to game code through the functions in Input and Screen. InputSystem::step refills the
 * raw report, compares it with the state derived by the previous step to find presses and
 * releases, then overwrites that state in place. The facade reads the state of the current world's
 * InputSystem, or an idle one when no world exists; resetInputAxes is the one facade call that
 * changes it. Step once per frame: a second step would clear the press and release edges before
 * the frame's components could read them.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_backend.h"

namespace engine {

namespace {

// Indexed by Key value, so the order must follow the enum. Keep one lowercase name for every key:
// keyFromName lowercases only its argument, and a slot left without a name would be null, which
// its comparison cannot take.
constexpr const char* kKeyNames[kKeyCount] = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "left", "right", "up", "down",
    "space", "return", "enter", "escape", "backspace", "tab", "delete", "insert", "home", "end", "pageup",
    "pagedown", "lshift", "rshift", "lctrl", "rctrl", "lalt", "ralt",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};

constexpr const char* kButtonNames[] = {"Submit", "Cancel", "Remote", "Keyboard"};
static_assert(std::size(kButtonNames) == kInputButtonCount);
constexpr const char* kAxisNames[] = {"Horizontal", "Vertical", "Remote"};
static_assert(std::size(kAxisNames) == kInputAxisCount);
constexpr const char* kTouchPhaseNames[] = {"Began", "Moved", "Stationary", "Ended"};

// The key bindings of the named buttons and axes. "Keyboard" is bound to every key (below).
struct ButtonBinding {
  InputButton button;
  // An initializer_list does not own its elements. These stay valid because the tables using them
  // are namespace-scope constants; a binding built in a function would dangle once it was copied
  // out.
  std::initializer_list<Key> keys;
};
const ButtonBinding kButtonKeys[] = {
    {InputButton::Submit, {Key::Return, Key::KeypadEnter, Key::Space}},
    {InputButton::Cancel, {Key::Escape}},
};
struct AxisBinding {
  InputAxis axis;
  std::initializer_list<Key> negative;
  std::initializer_list<Key> positive;
};
const AxisBinding kAxisKeys[] = {
    {InputAxis::Horizontal, {Key::Left, Key::A}, {Key::Right, Key::D}},
    {InputAxis::Vertical, {Key::Down, Key::S}, {Key::Up, Key::W}},
};

// Smoothing of key-driven axes, in units per second of unscaled time.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisGravity = 3.0f;

bool anyHeld(const std::bitset<kKeyCount>& keys, std::initializer_list<Key> list) {
  for (Key k : list)
    if (keys.test(static_cast<size_t>(k))) return true;
  return false;
}

// Steps v towards target without overshooting: with a maxStep of 0.06, 0.90 becomes 0.96 on the
// way to 1, and the next call returns exactly 1.
float moveTowards(float v, float target, float maxStep) {
  if (std::fabs(target - v) <= maxStep) return target;
  return v + (target > v ? maxStep : -maxStep);
}

}  // namespace

// The state of one frame, derived from this frame's and the last frame's backend reports.
struct InputSystem::State {
  // Kept from frame to frame, so without a backend the last values stay in force.
  InputFrame raw;
  std::bitset<kKeyCount> keys, keysDown, keysUp;
  // Backend buttons merged with their bound keys, whereas raw.buttons holds only what the backend
  // itself reported.
  std::array<bool, kInputButtonCount> buttons{}, buttonsDown{}, buttonsUp{};
  std::array<float, kInputAxisCount> axisRaw{}, axis{};
  std::array<bool, kMouseButtonCount> mouse{}, mouseDown{}, mouseUp{};
  std::vector<Touch> touches;
  bool anyKey = false, anyKeyDown = false;
  bool reset = false;  // resetInputAxes() was called this frame
};

// ---- names ----

std::string_view keyName(Key key) {
  const int i = static_cast<int>(key);
  return i >= 0 && i < kKeyCount ? kKeyNames[i] : "";
}

// Ignores case, so "Space" finds "space". The button and axis lookups below need the exact
// spelling.
std::optional<Key> keyFromName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; i < kKeyCount; ++i)
    if (lower == kKeyNames[i]) return static_cast<Key>(i);
  return std::nullopt;
}

// The argument only selects the overload by its type; its value is ignored.
std::span<const char* const> enumNames(InputButton) { return kButtonNames; }
std::span<const char* const> enumNames(InputAxis) { return kAxisNames; }
std::span<const char* const> enumNames(TouchPhase) { return kTouchPhaseNames; }

std::optional<InputButton> inputButtonFromName(std::string_view name) {
  for (int i = 0; i < kInputButtonCount; ++i)
    if (name == kButtonNames[i]) return static_cast<InputButton>(i);
  return std::nullopt;
}

std::optional<InputAxis> inputAxisFromName(std::string_view name) {
  for (int i = 0; i < kInputAxisCount; ++i)
    if (name == kAxisNames[i]) return static_cast<InputAxis>(i);
  return std::nullopt;
}

// ---- the manual backend ----

void ManualInputBackend::setFinger(int id, Vec2 position) {
  for (FingerState& f : frame.fingers)
    if (f.fingerId == id) {
      f.position = position;
      return;
    }
  frame.fingers.push_back({id, position});
}

void ManualInputBackend::liftFinger(int id) {
  std::erase_if(frame.fingers, [id](const FingerState& f) { return f.fingerId == id; });
}

// Sets button 0 only; the other mouse buttons keep their state.
void ManualInputBackend::setMouse(Vec2 position, bool leftHeld) {
  frame.mousePosition = position;
  frame.mouseButtons[0] = leftHeld;
}

// ---- the system ----

InputSystem::InputSystem() : state_(std::make_unique<State>()) {}
// Defaulted here because State is complete only in this file, and destroying it needs the full
// type.
InputSystem::~InputSystem() = default;

const InputFrame& InputSystem::lastFrame() const { return state_->raw; }

void InputSystem::step() {
  State& s = *state_;
  if (backend_) {
    try {
      // If this throws, the step goes on with whatever raw holds by then. A report left untouched
      // keeps held keys held and produces no new edges.
      backend_->fill(s.raw);
    } catch (const std::exception& e) {
      Log::once(Log::Level::Error, std::string("input backend failed: ") + e.what());
    }
  }
  const InputFrame& f = s.raw;
  s.reset = false;

  // Keys and mouse buttons: edges against the last frame.
  s.keysDown = f.keys & ~s.keys;
  // s.keys still holds the previous step's keys here, so both edges must be taken before it is
  // overwritten. Only reports are compared: a key that goes down and up between two of them leaves
  // no trace.
  s.keysUp = s.keys & ~f.keys;
  s.keys = f.keys;
  for (int i = 0; i < kMouseButtonCount; ++i) {
    s.mouseDown[i] = f.mouseButtons[i] && !s.mouse[i];
    s.mouseUp[i] = !f.mouseButtons[i] && s.mouse[i];
    s.mouse[i] = f.mouseButtons[i];
  }

  // Named buttons: the backend's own plus their keys.
  std::array<bool, kInputButtonCount> held = f.buttons;
  for (const ButtonBinding& b : kButtonKeys)
    if (anyHeld(f.keys, b.keys)) held[static_cast<int>(b.button)] = true;
  if (f.keys.any()) held[static_cast<int>(InputButton::Keyboard)] = true;
  bool anyButton = false, anyButtonDown = false;
  for (int i = 0; i < kInputButtonCount; ++i) {
    s.buttonsDown[i] = held[i] && !s.buttons[i];
    s.buttonsUp[i] = !held[i] && s.buttons[i];
    s.buttons[i] = held[i];
    // Counts only the backend's own buttons, since bound keys already reach anyKey and anyKeyDown
    // through the key sets.
    anyButton |= f.buttons[i];
    anyButtonDown |= s.buttonsDown[i] && f.buttons[i];
  }

  // Axes: keys give -1/0/+1, the backend an analog value; the larger magnitude wins. Key-driven
  // values are smoothed, analog ones pass through.
  const float dt = Time::unscaledDeltaTime();
  for (int i = 0; i < kInputAxisCount; ++i) {
    // Stays 0 for an axis without a key binding, such as Remote, and when opposite keys are held
    // together; the analog value then decides.
    float keyValue = 0;
    for (const AxisBinding& b : kAxisKeys)
      if (static_cast<int>(b.axis) == i) keyValue = (anyHeld(f.keys, b.positive) ? 1.0f : 0.0f) - (anyHeld(f.keys, b.negative) ? 1.0f : 0.0f);
    const float analog = std::clamp(f.axes[i], -1.0f, 1.0f);
    // After the clamp no analog value exceeds a key's magnitude of 1 and ties go to the keys, so
    // one held direction beats the stick at any deflection.
    const bool fromKeys = keyValue != 0 && std::fabs(keyValue) >= std::fabs(analog);
    s.axisRaw[i] = fromKeys ? keyValue : analog;
    float& v = s.axis[i];
    if (fromKeys) {
      if (v * keyValue < 0) v = 0;  // reversing snaps through zero
      // At 0.02 s per frame the step is 0.06, so a held key takes 17 frames to go from 0 to 1.
      // Reversing at 0.6 gives -0.06 in the same frame.
      v = moveTowards(v, keyValue, kAxisSensitivity * dt);
    } else if (analog != 0) {
      v = analog;
    } else {
      // Also reached when an analog stick returns to rest: the smoothed axis glides to 0 while
      // axisRaw drops at once.
      v = moveTowards(v, 0, kAxisGravity * dt);
    }
  }

  // Touches: keep the order fingers came down; a finger gone from the report ends its touch,
  // which is listed once more with phase Ended.
  std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  // Must run after last step's ended touches are erased and before new fingers are added. A finger
  // reported at (10,10), (13,10), (13,10) and then gone gives Began, Moved with delta (3,0),
  // Stationary, and Ended at (13,10).
  for (Touch& t : s.touches) {
    auto it = std::find_if(f.fingers.begin(), f.fingers.end(), [&](const FingerState& fs) { return fs.fingerId == t.fingerId; });
    if (it == f.fingers.end()) {
      t.phase = TouchPhase::Ended;
      t.deltaPosition = Vec2(0.0f);
    } else {
      t.deltaPosition = it->position - t.position;
      t.position = it->position;
      t.phase = t.deltaPosition != Vec2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
    }
  }
  for (const FingerState& fs : f.fingers) {
    // Also sees touches appended earlier in this loop, so an id repeated in the report starts only
    // one touch.
    const bool known = std::any_of(s.touches.begin(), s.touches.end(), [&](const Touch& t) {
      return t.fingerId == fs.fingerId && t.phase != TouchPhase::Ended;
    });
    if (!known) s.touches.push_back({fs.fingerId, fs.position, Vec2(0.0f), TouchPhase::Began});
  }

  const bool anyMouse = std::find(s.mouse.begin(), s.mouse.end(), true) != s.mouse.end();
  const bool anyMouseDown = std::find(s.mouseDown.begin(), s.mouseDown.end(), true) != s.mouseDown.end();
  s.anyKey = s.keys.any() || anyMouse || anyButton;
  s.anyKeyDown = s.keysDown.any() || anyMouseDown || anyButtonDown;
}

// ---- the facade ----

namespace {

// The first call in a world creates the system, whose state holds default values until it is
// stepped.
const InputSystem::State& current() {
  static const InputSystem::State idle;
  if (!World::exists()) return idle;
  return World::current().system<InputSystem>().state();
}

// False from resetInputAxes until the next step. Keys, buttons, axes and mouse buttons read as
// idle meanwhile; touches, pointer position, acceleration and screen size are not gated.
bool live() { return !current().reset; }

// An unknown name is logged and gives an empty optional, which the string overloads turn into 0 or
// false.
template <class E>
std::optional<E> named(std::string_view name, std::optional<E> (*lookup)(std::string_view), const char* what) {
  std::optional<E> e = lookup(name);
  if (!e) Log::once(Log::Level::Warning, std::string("Input: no ") + what + " named '" + std::string(name) + "'");
  return e;
}

}  // namespace

namespace Input {

Vec3 acceleration() { return current().raw.acceleration; }
bool screenTurnsWithDevice() { return current().raw.screenTurnsWithDevice; }
// Refers to the live list, which the next step edits in place; copy it to keep touches across
// frames.
const std::vector<Touch>& touches() { return current().touches; }
int touchCount() { return static_cast<int>(current().touches.size()); }
// An index out of range gives a default Touch, so check touchCount to tell it from a real one.
Touch getTouch(int index) {
  const auto& t = current().touches;
  return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : Touch{};
}

float getAxis(InputAxis axis) { return live() ? current().axis[static_cast<int>(axis)] : 0.0f; }
float getAxisRaw(InputAxis axis) { return live() ? current().axisRaw[static_cast<int>(axis)] : 0.0f; }
float getAxis(std::string_view name) {
  auto a = named(name, inputAxisFromName, "axis");
  return a ? getAxis(*a) : 0.0f;
}
float getAxisRaw(std::string_view name) {
  auto a = named(name, inputAxisFromName, "axis");
  return a ? getAxisRaw(*a) : 0.0f;
}

bool getButton(InputButton b) { return live() && current().buttons[static_cast<int>(b)]; }
bool getButtonDown(InputButton b) { return live() && current().buttonsDown[static_cast<int>(b)]; }
bool getButtonUp(InputButton b) { return live() && current().buttonsUp[static_cast<int>(b)]; }
bool getButton(std::string_view name) {
  auto b = named(name, inputButtonFromName, "button");
  return b && getButton(*b);
}
bool getButtonDown(std::string_view name) {
  auto b = named(name, inputButtonFromName, "button");
  return b && getButtonDown(*b);
}
bool getButtonUp(std::string_view name) {
  auto b = named(name, inputButtonFromName, "button");
  return b && getButtonUp(*b);
}

bool getKey(Key k) { return live() && current().keys.test(static_cast<size_t>(k)); }
bool getKeyDown(Key k) { return live() && current().keysDown.test(static_cast<size_t>(k)); }
bool getKeyUp(Key k) { return live() && current().keysUp.test(static_cast<size_t>(k)); }
bool getKey(std::string_view name) {
  auto k = named(name, keyFromName, "key");
  return k && getKey(*k);
}
bool getKeyDown(std::string_view name) {
  auto k = named(name, keyFromName, "key");
  return k && getKeyDown(*k);
}
bool getKeyUp(std::string_view name) {
  auto k = named(name, keyFromName, "key");
  return k && getKeyUp(*k);
}

bool anyKey() { return live() && current().anyKey; }
bool anyKeyDown() { return live() && current().anyKeyDown; }

// Mutes input for the rest of the frame and restarts axis smoothing from 0. The held sets are kept
// on purpose of the edge test: a key still down at the next step reads as held again, but not as
// newly pressed.
void resetInputAxes() {
  if (!World::exists()) return;
  InputSystem::State& s = World::current().system<InputSystem>().state();
  s.reset = true;
  s.axis.fill(0.0f);
}

Vec2 mousePosition() { return current().raw.mousePosition; }
// The range test must precede the array access; a button number outside it reads as not pressed.
bool getMouseButton(int b) { return live() && b >= 0 && b < kMouseButtonCount && current().mouse[b]; }
bool getMouseButtonDown(int b) { return live() && b >= 0 && b < kMouseButtonCount && current().mouseDown[b]; }
bool getMouseButtonUp(int b) { return live() && b >= 0 && b < kMouseButtonCount && current().mouseUp[b]; }

}  // namespace Input

namespace Screen {
int width() { return current().raw.screenWidth; }
int height() { return current().raw.screenHeight; }
}  // namespace Screen

}  // namespace engine
