/*
 * Turns the text of an input script into a list of timed events and plays that list back as input
 * frames. `parse` feeds each line to a `LineParser`, which appends events stamped with the shared
 * frame cursor, or leaves one error and so contributes none. The events are then sorted by frame.
 * During play, `fill` applies the events that have come due to a state kept between calls, and
 * copies that state out. Events hold only numbers, so whatever depends on the state at play time,
 * such as the screen centre or a quarter turn, is worked out in `apply`.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/content/resources.h"
#include "engine/core/charconv.h"
#include "engine/core/log.h"

namespace engine {

namespace {

using Event = InputScript::Event;
using Kind = Event::Kind;

// Keeps frame arithmetic far from overflow; about 190 days of play at 60 frames a second.
constexpr int64_t kMaxFrame = 1'000'000'000;
// The bound on either side of zero for x and y. The input recorder clamps positions to the same
// value, so its lines stay within what is accepted here.
constexpr float kMaxCoordinate = 100000.0f;

// The words are views into `line`, not copies, so the script text must outlive them. A blank line
// gives an empty list.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    // Trailing blanks leave `j` equal to `i` at the end of the line, and no empty word may be
    // added for them.
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Parses one line's words into events at the cursor; reports problems through `fail`.
class LineParser {
public:
  LineParser(std::vector<std::string_view> words, int line, int64_t& cursor, std::vector<Event>& out)
      : w_(std::move(words)), line_(line), cursor_(cursor), out_(out) {}

  std::string error;  // the first problem, empty when the line is good

  // An "@N" prefix sets the cursor and is then removed, so the command is always word 0 and its
  // arguments start at word 1. A line with "@N" alone is valid: it only moves the cursor, which
  // can lengthen the script.
  void run() {
    if (w_.empty()) return;
    if (w_[0].starts_with('@')) {
      int64_t frame;
      if (!frameNumber(w_[0].substr(1), frame, "frame")) return;
      // The same frame again is allowed, so several lines can act in one frame; only going back is
      // refused.
      if (frame < cursor_) return fail("frame " + std::to_string(frame) + " is before frame " + std::to_string(cursor_) +
                                       " reached by the lines above");
      cursor_ = frame;
      w_.erase(w_.begin());
      if (w_.empty()) return;
    }
    const std::string_view cmd = w_[0];
    if (cmd == "wait") return wait();
    if (cmd == "key") return keyPress();
    if (cmd == "hold") return hold();
    if (cmd == "release") return release();
    if (cmd == "button") return buttonPress();
    if (cmd == "axis") return axis();
    if (cmd == "accel") return accel();
    if (cmd == "tilt") return tilt();
    if (cmd == "touch") return touch();
    if (cmd == "tap") return tap();
    if (cmd == "drag") return drag();
    if (cmd == "mouse") return mouse();
    if (cmd == "click") return click();
    if (cmd == "screen") return screen();
    fail("unknown command " + quoted(cmd) +
         " (commands: wait, key, hold, release, button, axis, accel, tilt, touch, tap, drag, mouse, click, screen)");
  }

private:
  // The first message is kept, so a caller may add a more general failure after a helper has
  // already reported one.
  void fail(std::string message) {
    if (error.empty()) error = std::move(message);
  }
  // Counts the arguments without the command word. Callers index `w_` straight after it succeeds,
  // so `min` must cover each word they read unconditionally.
  bool arity(size_t min, size_t max, const char* usage) {
    if (w_.size() - 1 < min || w_.size() - 1 > max) {
      fail(std::string(w_.size() - 1 < min ? "too few" : "too many") + " arguments; use: " + usage);
      return false;
    }
    return true;
  }
  bool frameNumber(std::string_view s, int64_t& out, const char* what) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The end pointer check refuses trailing characters, as in "12x". A minus sign does parse, so
    // negative values need their own test.
    if (ec != std::errc() || p != s.data() + s.size() || out < 0 || out > kMaxFrame) {
      fail(std::string(what) + " " + quoted(s) + " is not a whole number from 0 to " + std::to_string(kMaxFrame));
      return false;
    }
    return true;
  }
  // Zero must be refused here because `press` takes 0 frames to mean "until released".
  bool count(std::string_view s, int64_t& out) {
    if (!frameNumber(s, out, "frame count")) return false;
    if (out < 1) {
      fail("frame count must be at least 1");
      return false;
    }
    return true;
  }
  bool number(std::string_view s, float& out, float lo, float hi, const char* what) {
    auto [p, ec] = floatFromChars(s.data(), s.data() + s.size(), out);
    // NaN has to be caught here, since both range comparisons below are false for it.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(out)) {
      fail(std::string(what) + " " + quoted(s) + " is not a number");
      return false;
    }
    if (out < lo || out > hi) {
      fail(std::string(what) + " " + quoted(s) + " is outside " + std::to_string(static_cast<int>(lo)) + ".." +
           std::to_string(static_cast<int>(hi)));
      return false;
    }
    return true;
  }
  // Reads words `first` and `first + 1`, which the caller must have checked to exist; z is left as
  // it was.
  bool point(size_t first, Vec3& out) {
    return number(w_[first], out.x, -kMaxCoordinate, kMaxCoordinate, "x") &&
           number(w_[first + 1], out.y, -kMaxCoordinate, kMaxCoordinate, "y");
  }
  bool key(std::string_view name, int& code) {
    auto k = keyFromName(name);
    if (!k) {
      fail("unknown key " + quoted(name) + " (keys are named like a, 0, left, space, return, escape, lshift, f1)");
      return false;
    }
    code = static_cast<int>(*k);
    return true;
  }
  bool button(std::string_view name, int& code) {
    auto b = inputButtonFromName(name);
    if (!b) {
      fail("unknown button " + quoted(name) + " (buttons: Submit, Cancel, Remote, Keyboard)");
      return false;
    }
    code = static_cast<int>(*b);
    return true;
  }
  bool finger(std::string_view s, int& id) {
    int64_t v;
    if (!frameNumber(s, v, "finger id") || v > 99) {
      fail("finger id " + quoted(s) + " is not a whole number from 0 to 99");
      return false;
    }
    id = static_cast<int>(v);
    return true;
  }
  // `frame` may lie ahead of the cursor, as releases do, so events are not appended in time order;
  // `parse` sorts them afterwards.
  void emit(int64_t frame, Kind kind, int code = 0, Vec3 value = Vec3(0.0f), bool atCentre = false) {
    Event e;
    e.frame = frame;
    e.line = line_;
    e.kind = kind;
    e.code = code;
    e.value = value;
    e.atCentre = atCentre;
    out_.push_back(e);
  }
  // A press for `frames` frames (0: until released).
  void press(Kind down, Kind up, int code, int64_t frames) {
    emit(cursor_, down, code);
    // "@10 key a" goes down at frame 10 and up at frame 11, so exactly frame 10 reports it held.
    // The cursor stays at 10, and the next line can act during the press.
    if (frames > 0) emit(cursor_ + frames, up, code);
  }

  void wait() {
    int64_t n;
    if (!arity(1, 1, "wait <frames>") || !count(w_[1], n)) return;
    // Both terms are at most `kMaxFrame`, so the sum cannot overflow before it is tested.
    if (cursor_ + n > kMaxFrame) return fail("the script runs past frame " + std::to_string(kMaxFrame));
    cursor_ += n;
  }
  void keyPress() {
    int code;
    if (arity(1, 1, "key <key>") && key(w_[1], code)) press(Kind::KeyDown, Kind::KeyUp, code, 1);
  }
  void buttonPress() {
    int code;
    if (arity(1, 1, "button <Submit|Cancel|Remote|Keyboard>") && button(w_[1], code))
      press(Kind::ButtonDown, Kind::ButtonUp, code, 1);
  }
  void hold() {
    const bool isButton = w_.size() > 1 && w_[1] == "button";
    // In "hold button Submit 30" the name is word 2 and the count word 3; in "hold a 30" they are
    // words 1 and 2.
    const size_t nameAt = isButton ? 2 : 1;
    if (!arity(nameAt, nameAt + 1, "hold <key> [frames] or hold button <name> [frames]")) return;
    int code;
    if (isButton ? !button(w_[nameAt], code) : !key(w_[nameAt], code)) return;
    int64_t frames = 0;
    if (w_.size() > nameAt + 1 && !count(w_[nameAt + 1], frames)) return;
    if (isButton) press(Kind::ButtonDown, Kind::ButtonUp, code, frames);
    else press(Kind::KeyDown, Kind::KeyUp, code, frames);
  }
  void release() {
    const bool isButton = w_.size() > 1 && w_[1] == "button";
    const size_t nameAt = isButton ? 2 : 1;
    if (!arity(nameAt, nameAt, "release <key> or release button <name>")) return;
    int code;
    if (isButton ? button(w_[nameAt], code) : key(w_[nameAt], code)) emit(cursor_, isButton ? Kind::ButtonUp : Kind::KeyUp, code);
  }
  void axis() {
    if (!arity(2, 2, "axis <Horizontal|Vertical|Remote> <value -1..1>")) return;
    auto a = inputAxisFromName(w_[1]);
    if (!a) return fail("unknown axis " + quoted(w_[1]) + " (axes: Horizontal, Vertical, Remote)");
    float v;
    if (number(w_[2], v, -1, 1, "axis value")) emit(cursor_, Kind::Axis, static_cast<int>(*a), Vec3(v, 0, 0));
  }
  // Without a third number z stays 0.
  void accel() {
    if (!arity(2, 3, "accel <x> <y> [z]")) return;
    Vec3 v(0.0f);
    for (size_t i = 1; i < w_.size(); ++i)
      if (!number(w_[i], v[static_cast<int>(i - 1)], -8, 8, "acceleration")) return;
    emit(cursor_, Kind::Accel, 0, v);
  }
  void tilt() {
    if (!arity(1, 1, "tilt <right|left|upright>")) return;
    const std::string_view d = w_[1];
    // The code is only a direction, +1, -1 or 0. The turn starts from the acceleration current at
    // play time, which is not known while parsing.
    if (d == "right") emit(cursor_, Kind::Tilt, 1);
    else if (d == "left") emit(cursor_, Kind::Tilt, -1);
    else if (d == "upright") emit(cursor_, Kind::Tilt, 0);
    else fail("tilt direction " + quoted(d) + " is not right, left or upright");
  }
  void touch() {
    const char* usage = "touch <id> down <x> <y>, touch <id> move <x> <y> or touch <id> up";
    if (!arity(2, 4, usage)) return;
    int id;
    if (!finger(w_[1], id)) return;
    const std::string_view what = w_[2];
    Vec3 p(0.0f);
    if (what == "down" || what == "move") {
      // The arity test above admits every form of the command, so each action checks its own exact
      // word count before reading coordinates.
      if (w_.size() != 5) return fail(std::string("too few arguments; use: ") + usage);
      if (point(3, p)) emit(cursor_, Kind::FingerDown, id, p);
    } else if (what == "up") {
      if (w_.size() != 3) return fail(std::string("too many arguments; use: ") + usage);
      emit(cursor_, Kind::FingerUp, id);
    } else {
      fail("touch action " + quoted(what) + " is not down, move or up");
    }
  }
  // Taps, drags and clicks without coordinates act at the screen centre or the mouse position.
  void tap() {
    if (w_.size() != 1 && w_.size() != 3) return fail("use: tap or tap <x> <y>");
    Vec3 p(0.0f);
    if (w_.size() == 3 && !point(1, p)) return;
    // Without coordinates the event carries a flag instead of a position, because the screen size
    // is only known when the event is played.
    emit(cursor_, Kind::FingerDown, 0, p, w_.size() == 1);
    emit(cursor_ + 1, Kind::FingerUp, 0);
  }
  // The finger lands at the start point, moves once per frame and lifts one frame after arriving.
  // At frame 10, "drag 0 0 100 0 4" puts x at 0, then 25, 50, 75 and 100 in frames 11 to 14, and
  // lifts at frame 15.
  void drag() {
    if (!arity(5, 5, "drag <x1> <y1> <x2> <y2> <frames>")) return;
    Vec3 a(0.0f), b(0.0f);
    int64_t n;
    if (!point(1, a) || !point(3, b) || !count(w_[5], n)) return;
    emit(cursor_, Kind::FingerDown, 0, a);
    for (int64_t k = 1; k <= n; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(n);
      emit(cursor_ + k, Kind::FingerDown, 0, a + (b - a) * t);
    }
    emit(cursor_ + n + 1, Kind::FingerUp, 0);
  }
  void mouse() {
    if (w_.size() == 2 && (w_[1] == "down" || w_[1] == "up")) {
      emit(cursor_, w_[1] == "down" ? Kind::MouseDown : Kind::MouseUp, 0);
      return;
    }
    if (w_.size() != 3) return fail("use: mouse <x> <y>, mouse down or mouse up");
    Vec3 p(0.0f);
    if (point(1, p)) emit(cursor_, Kind::MouseMove, 0, p);
  }
  void click() {
    if (w_.size() != 1 && w_.size() != 3) return fail("use: click or click <x> <y>");
    Vec3 p(0.0f);
    if (w_.size() == 3) {
      if (!point(1, p)) return;
      // The move is emitted before the press at the same frame, and the stable sort keeps that
      // order, so the button goes down at the new position.
      emit(cursor_, Kind::MouseMove, 0, p);
    }
    press(Kind::MouseDown, Kind::MouseUp, 0, 1);
  }
  void screen() {
    if (!arity(2, 2, "screen <width> <height>")) return;
    Vec3 s(0.0f);
    if (number(w_[1], s.x, 1, 16384, "width") && number(w_[2], s.y, 1, 16384, "height")) {
      // The size is cast to int when played, so a fraction would otherwise be dropped silently.
      if (s.x != std::floor(s.x) || s.y != std::floor(s.y)) return fail("screen size must be whole pixels");
      emit(cursor_, Kind::Screen, 0, s);
    }
  }

  std::vector<std::string_view> w_;
  int line_;
  // Refers to the cursor in `parse`, so each line starts from the frame where the line before it
  // left off.
  int64_t& cursor_;
  std::vector<Event>& out_;
};

}  // namespace

InputScript InputScript::parse(std::string_view text, std::string_view fileName) {
  InputScript s;
  int64_t cursor = 0;
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // For the last line this becomes one past the text size, which ends the loop even when a bad
    // line skips the `break` below.
    pos = end + 1;
    ++lineNo;
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    // Collected apart from the script's events, so that a line with an error adds nothing.
    std::vector<Event> lineEvents;
    LineParser p(splitWords(line), lineNo, cursor, lineEvents);
    p.run();
    if (!p.error.empty()) {
      s.errors_.push_back(std::string(fileName) + ":" + std::to_string(lineNo) + ": " + p.error);
      Log::error(s.errors_.back());
      continue;  // a bad line makes no events, but a good `@` on it has moved the cursor
    }
    s.events_.insert(s.events_.end(), lineEvents.begin(), lineEvents.end());
    if (end == text.size()) break;
  }
  // Events of one frame keep the order of their lines, so a later line wins.
  std::stable_sort(s.events_.begin(), s.events_.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
  s.endFrame_ = cursor;
  // The end is a frame count, so it must be one past the last event. "@10 key a" leaves the cursor
  // at 10 but releases at frame 11, giving 12 frames.
  if (!s.events_.empty()) s.endFrame_ = std::max(s.endFrame_, s.events_.back().frame + 1);
  return s;
}

// A file that cannot be read gives a script without events whose error list says why, so callers
// check for errors the same way as after a bad line.
InputScript InputScript::load(const std::filesystem::path& file) {
  std::string why;
  std::optional<std::string> text = Resources::readFile(file, &why, kInputScriptCap);
  if (!text) {
    InputScript s;
    s.errors_.push_back(file.string() + ": cannot read the input script: " + why);
    Log::error(s.errors_.back());
    return s;
  }
  return parse(*text, file.string());
}

// ---- playing ----

ScriptedInputBackend::ScriptedInputBackend(InputScript script) : script_(std::move(script)) {}

// Relies on the events being sorted by frame, since it stops at the first one not yet due. After
// the last event the state simply persists, so anything still held stays held.
void ScriptedInputBackend::fill(InputFrame& frame) {
  const auto& events = script_.events();
  while (next_ < events.size() && events[next_].frame <= played_) apply(events[next_++]);
  frame = state_;
  ++played_;
}

void ScriptedInputBackend::apply(const InputScript::Event& e) {
  // Computed for each event, so a "screen 800 600" earlier in the same frame makes a plain "tap"
  // land at (400, 300).
  const Vec2 centre(state_.screenWidth * 0.5f, state_.screenHeight * 0.5f);
  switch (e.kind) {
    case Kind::KeyDown: state_.keys.set(static_cast<size_t>(e.code)); break;
    case Kind::KeyUp: state_.keys.reset(static_cast<size_t>(e.code)); break;
    case Kind::ButtonDown: state_.buttons[e.code] = true; break;
    case Kind::ButtonUp: state_.buttons[e.code] = false; break;
    case Kind::Axis: state_.axes[e.code] = e.value.x; break;
    case Kind::Accel: state_.acceleration = e.value; break;
    case Kind::Tilt: {
      // A quarter turn of the device about the screen's normal: upright (0, -1) turned right
      // reads (1, 0), then (0, 1), then (-1, 0).
      Vec3& a = state_.acceleration;
      // Left is the inverse of right: (1, 0) turned left is (0, -1) again. Both turns keep z,
      // while upright resets it to 0.
      if (e.code > 0) a = Vec3(-a.y, a.x, a.z);
      else if (e.code < 0) a = Vec3(a.y, -a.x, a.z);
      else a = Vec3(0.0f, -1.0f, 0.0f);
      break;
    }
    case Kind::FingerDown: {
      const Vec2 p = e.atCentre ? centre : Vec2(e.value);
      auto it = std::find_if(state_.fingers.begin(), state_.fingers.end(), [&](const FingerState& f) { return f.fingerId == e.code; });
      // A finger already down is moved in place, which keeps its position in the list; a new one
      // goes to the end, so the list stays in the order the fingers came down.
      if (it != state_.fingers.end()) it->position = p;
      else state_.fingers.push_back({e.code, p});
      break;
    }
    case Kind::FingerUp:
      // Lifting a finger that is not down changes nothing.
      std::erase_if(state_.fingers, [&](const FingerState& f) { return f.fingerId == e.code; });
      break;
    case Kind::MouseMove: state_.mousePosition = e.atCentre ? centre : Vec2(e.value); break;
    case Kind::MouseDown: state_.mouseButtons[e.code] = true; break;
    case Kind::MouseUp: state_.mouseButtons[e.code] = false; break;
    case Kind::Screen:
      state_.screenWidth = static_cast<int>(e.value.x);
      state_.screenHeight = static_cast<int>(e.value.y);
      break;
  }
}

}  // namespace engine
