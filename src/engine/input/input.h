#pragma once
// The input state that the game reads: device acceleration, touch points, the mouse, keys, and
// the named axes and buttons built on them. A backend fills one `InputFrame` per frame in the
// Input phase (see input_backend.h); `Input` reads the result of that frame.
//
// Screen coordinates are pixels with the origin at the bottom-left corner and y pointing up.
// "Pressed this frame" (`getKeyDown`, `getButtonDown`, ...) is true in exactly one frame per
// press: the first frame in which the key is held after a frame in which it was not.
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Keyboard keys. Names (for scripts and `Input::getKey("escape")`) are in `keyName`.
enum class Key {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Left, Right, Up, Down,
  Space, Return, KeypadEnter, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};
constexpr int kKeyCount = static_cast<int>(Key::Count);

/// The name of a key: "a".."z", "0".."9", "left", "right", "up", "down", "space", "return",
/// "enter" (keypad), "escape", "backspace", "tab", "delete", "insert", "home", "end", "pageup",
/// "pagedown", "lshift", "rshift", "lctrl", "rctrl", "lalt", "ralt", "f1".."f12".
std::string_view keyName(Key key);
/// The key with that name (case-insensitive), or nullopt.
std::optional<Key> keyFromName(std::string_view name);

/// Named buttons. A button is held while a key bound to it is held or the backend holds it
/// (a gamepad or a remote control): Submit <- return, enter, space; Cancel <- escape;
/// Keyboard <- any key; Remote <- the backend only.
enum class InputButton { Submit, Cancel, Remote, Keyboard, Count };
constexpr int kInputButtonCount = static_cast<int>(InputButton::Count);

/// Named axes, -1..1. Keys give -1/0/+1 (Horizontal <- left/a and right/d, Vertical <- down/s and
/// up/w); the backend gives analog values (a stick, a remote); the larger magnitude wins.
enum class InputAxis { Horizontal, Vertical, Remote, Count };
constexpr int kInputAxisCount = static_cast<int>(InputAxis::Count);

std::span<const char* const> enumNames(InputButton);
std::span<const char* const> enumNames(InputAxis);
/// The button or axis with that exact name ("Submit", "Horizontal"), or nullopt.
std::optional<InputButton> inputButtonFromName(std::string_view name);
std::optional<InputAxis> inputAxisFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended };
std::span<const char* const> enumNames(TouchPhase);

/// One finger on the screen. A touch is listed with phase Began in the frame its finger comes
/// down and with phase Ended (at its last position) in the frame after the finger left.
struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f};       // pixels
  Vec2 deltaPosition{0.0f};  // pixels moved since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

constexpr int kMouseButtonCount = 3;  // 0 left, 1 right, 2 middle

/// The input state of the current frame. Every function may be called at any time; outside a
/// world, or before the first Input phase, nothing is held and the defaults hold.
namespace Input {
/// Device acceleration in g: x across the screen, y along it; upright is (0, -1, 0).
Vec3 acceleration();
/// Whether the screen turns with the device that measures it (a phone); false on a desktop.
bool screenTurnsWithDevice();
/// Touch points in the order their fingers came down.
const std::vector<Touch>& touches();
int touchCount();
/// Touch `index` (0 to touchCount() - 1); a default touch when out of range.
Touch getTouch(int index);

/// Smoothed axis value: keys move it toward their value at 3 units a second (jumping to 0 when
/// the direction reverses) and let it fall back at 3 units a second; analog values pass as they are.
float getAxis(InputAxis axis);
/// The axis as the devices give it, without smoothing.
float getAxisRaw(InputAxis axis);
/// By name ("Horizontal", "Vertical", "Remote"); an unknown name logs once and reads 0.
float getAxis(std::string_view name);
float getAxisRaw(std::string_view name);

bool getButton(InputButton button);
bool getButtonDown(InputButton button);
bool getButtonUp(InputButton button);
/// By name ("Submit", "Cancel", "Remote", "Keyboard"); an unknown name logs once and reads false.
bool getButton(std::string_view name);
bool getButtonDown(std::string_view name);
bool getButtonUp(std::string_view name);

bool getKey(Key key);
bool getKeyDown(Key key);
bool getKeyUp(Key key);
/// By key name (see `keyName`); an unknown name logs once and reads false.
bool getKey(std::string_view name);
bool getKeyDown(std::string_view name);
bool getKeyUp(std::string_view name);

/// True while any key, mouse button or backend button is held.
bool anyKey();
/// True in the frame in which any key, mouse button or backend button is pressed.
bool anyKeyDown();
/// Reads every key, button and axis as released and 0 for the rest of this frame; keys still
/// held next frame read as held again but not as pressed.
void resetInputAxes();

/// Mouse position in pixels.
Vec2 mousePosition();
bool getMouseButton(int button);
bool getMouseButtonDown(int button);
bool getMouseButtonUp(int button);
}  // namespace Input

/// The screen (window) size in pixels, as the backend reports it; 1280 x 720 by default.
namespace Screen {
int width();
int height();
}  // namespace Screen

}  // namespace engine
