#include "engine/input/input_recorder.h"

#include <algorithm>

#include "engine/core/charconv.h"

namespace engine {

namespace {

// Values are clamped to what a script accepts; the shortest form that reads back to the same
// float keeps a replay exact.
std::string number(float v, float lo, float hi) {
  v = std::clamp(v, lo, hi);
  if (v == 0.0f) v = 0.0f;  // no "-0"
  char buf[32];
  auto [end, ec] = floatToChars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string point(Vec2 p) {
  constexpr float kMax = 100000.0f;
  return number(p.x, -kMax, kMax) + " " + number(p.y, -kMax, kMax);
}

const FingerState* findFinger(const std::vector<FingerState>& list, int id) {
  for (const FingerState& f : list)
    if (f.fingerId == id) return &f;
  return nullptr;
}

}  // namespace

void InputRecorder::line(const std::string& command) { lines_ << "@" << frames_ << " " << command << "\n"; }

void InputRecorder::frame(const InputFrame& f) {
  // The screen size first, so a reader sees the size that the frame's positions belong to.
  if (f.screenWidth != last_.screenWidth || f.screenHeight != last_.screenHeight) {
    const int w = std::clamp(f.screenWidth, 1, 16384), h = std::clamp(f.screenHeight, 1, 16384);
    line("screen " + std::to_string(w) + " " + std::to_string(h));
  }
  for (int k = 0; k < kKeyCount; ++k) {
    if (f.keys[k] == last_.keys[k]) continue;
    const std::string name(keyName(static_cast<Key>(k)));
    line((f.keys[k] ? "hold " : "release ") + name);
  }
  const auto buttons = enumNames(InputButton{});
  for (int b = 0; b < kInputButtonCount; ++b)
    if (f.buttons[b] != last_.buttons[b]) line((f.buttons[b] ? "hold button " : "release button ") + std::string(buttons[b]));
  const auto axes = enumNames(InputAxis{});
  for (int a = 0; a < kInputAxisCount; ++a)
    if (f.axes[a] != last_.axes[a]) line("axis " + std::string(axes[a]) + " " + number(f.axes[a], -1.0f, 1.0f));
  if (f.acceleration != last_.acceleration)
    line("accel " + number(f.acceleration.x, -8, 8) + " " + number(f.acceleration.y, -8, 8) + " " +
         number(f.acceleration.z, -8, 8));
  // Fingers: lifts first, then moves, then new fingers in the order the frame lists them (a
  // script appends a new finger to the list, so the order of touches is kept).
  for (const FingerState& old : last_.fingers)
    if (!findFinger(f.fingers, old.fingerId)) line("touch " + std::to_string(old.fingerId) + " up");
  for (const FingerState& now : f.fingers)
    if (const FingerState* old = findFinger(last_.fingers, now.fingerId); old && old->position != now.position)
      line("touch " + std::to_string(now.fingerId) + " move " + point(now.position));
  for (const FingerState& now : f.fingers)
    if (!findFinger(last_.fingers, now.fingerId)) line("touch " + std::to_string(now.fingerId) + " down " + point(now.position));
  if (f.mousePosition != last_.mousePosition) line("mouse " + point(f.mousePosition));
  // Scripts drive the left mouse button only.
  if (f.mouseButtons[0] != last_.mouseButtons[0]) line(f.mouseButtons[0] ? "mouse down" : "mouse up");
  last_ = f;
  ++frames_;
}

std::string InputRecorder::script() const { return lines_.str() + "@" + std::to_string(frames_) + "\n"; }

}  // namespace engine
