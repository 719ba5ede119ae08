/*
 * Turns JSON files under content/anim/ into shared controllers and clips, and works out a curve's
 * value at a given time. A load resolves the name to a file path, looks that path up in the cache
 * of the current Context, and on a miss parses the text and hands it to the readers. A bad entry
 * is reported with its place in the JSON and then skipped or given a default, so one mistake
 * seldom costs the whole file. Parameters and states are read before transitions, because
 * transitions and conditions store indices into those lists. Curves look up their property while
 * being read, so properties must be registered before content is loaded.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <initializer_list>
#include <map>

#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/context.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Key times are compared with the same slack as the animator's clock, so a key at 0.5 s is
// reached by 30 frame steps of 1/60 s whose float sum falls a hair short of 0.5.
constexpr double kTimeSlack = 1e-6;

// Both maps are keyed by the resolved file path, not by the name asked for, so "star" and
// "star.json" share one entry. Failed loads leave no entry.
struct AnimationCache {
  static constexpr bool kContentCache = true;
  std::map<std::string, std::shared_ptr<const AnimatorController>> controllers;
  std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
};
// Fetched from the current Context on each call instead of being held in a static, so the caches
// belong to that Context and not to the process.
AnimationCache& animationCache() { return Context::current().part<AnimationCache>(); }
std::map<std::string, std::shared_ptr<const AnimatorController>>& controllerCache() { return animationCache().controllers; }
std::map<std::string, std::shared_ptr<const AnimationClip>>& clipCache() { return animationCache().clips; }

// Reports problems as "<file>: <path in the file>: <problem>".
class Problems {
public:
  explicit Problems(std::string where) : where_(std::move(where)) {}
  const std::string& where() const { return where_; }
  void warn(const std::string& path, const std::string& problem) const {
    Log::warning(where_ + ": " + (path.empty() ? "" : path + ": ") + problem);
  }
  // Only warns; the caller carries on. A reader that learns a new key must add it to its `known`
  // list too, or files using the key get a warning although it is read. Call it after checking
  // that `obj` is an object, since it.key() needs one.
  void unknownKeys(const Json& obj, const std::string& path, std::initializer_list<std::string_view> known) const {
    for (auto it = obj.begin(); it != obj.end(); ++it)
      if (std::find(known.begin(), known.end(), it.key()) == known.end())
        warn(path, "unknown key \"" + it.key() + "\" (ignored)");
  }

private:
  std::string where_;
};

// Together these build the place shown in messages: at("states", 2) gives "states[2]", and join on
// that with "clip" gives "states[2].clip". An empty path stands for the top of the file and adds
// no leading dot.
std::string join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }
std::string at(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// True only when a usable number was stored. Otherwise `out` is untouched, so the caller's default
// stands, and a value of the wrong type counts as absent after its warning: "exitTime": "end"
// leaves a transition without an exit time.
bool readNumber(const Json& obj, const char* key, float& out, const std::string& path, const Problems& p) {
  auto it = obj.find(key);
  if (it == obj.end()) return false;
  if (!it->is_number()) {
    p.warn(join(path, key), "expected a number");
    return false;
  }
  out = it->get<float>();
  return true;
}

// Follows the same contract as readNumber. Numbers are not accepted as flags here: "loop": 1 is
// reported and the clip keeps its default of not looping.
bool readBool(const Json& obj, const char* key, bool& out, const std::string& path, const Problems& p) {
  auto it = obj.find(key);
  if (it == obj.end()) return false;
  if (!it->is_boolean()) {
    p.warn(join(path, key), "expected true or false");
    return false;
  }
  out = it->get<bool>();
  return true;
}

// A missing key, a wrong type and an empty string all come back as "", so callers treat "" as not
// given.
std::string readString(const Json& obj, const char* key, const std::string& path, const Problems& p) {
  auto it = obj.find(key);
  if (it == obj.end()) return {};
  if (!it->is_string()) {
    p.warn(join(path, key), "expected a string");
    return {};
  }
  return it->get<std::string>();
}

// One key value of a curve, by the property's kind.
bool readKeyValue(const Json& j, AnimValueKind kind, Vec4& number, std::string& text) {
  // The whole array is checked before `number` is written, so a refused one changes nothing. The
  // fourth component starts at 1, which gives a colour of three numbers full alpha: [1, 0, 0]
  // becomes (1, 0, 0, 1).
  auto numbers = [&](size_t min, size_t max) {
    if (!j.is_array() || j.size() < min || j.size() > max) return false;
    if (!std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) return false;
    number = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    for (size_t i = 0; i < j.size(); ++i) number[static_cast<int>(i)] = j[i].get<float>();
    return true;
  };
  switch (kind) {
    case AnimValueKind::Float:
      if (!j.is_number()) return false;
      number = Vec4(j.get<float>(), 0.0f, 0.0f, 0.0f);
      return true;
    case AnimValueKind::Vec2: return numbers(2, 2);
    case AnimValueKind::Vec3: return numbers(3, 3);
    case AnimValueKind::Color:
      if (j.is_string()) return parseHexColor(j.get<std::string>(), number);
      return numbers(3, 4);
    // Non-zero numbers are stored as exactly 1 because valueOf<bool> tests for at least 0.5: a key
    // of 0.2 means true here, but would read as false if it were kept as 0.2.
    case AnimValueKind::Bool:
      if (j.is_boolean()) number = Vec4(j.get<bool>() ? 1.0f : 0.0f);
      else if (j.is_number()) number = Vec4(j.get<float>() != 0 ? 1.0f : 0.0f);
      else return false;
      return true;
    case AnimValueKind::Text:
      if (!j.is_string()) return false;
      text = j.get<std::string>();
      return true;
  }
  return false;
}

// Returns false when the curve must be dropped; `c` may then be half filled. On true, `times` is
// ascending and not empty, and either `numbers` or `texts` has one entry per time.
// AnimCurve::sample and the length calculation in readClip index the lists without checking, so
// they depend on this.
bool readCurve(const Json& j, const std::string& path, const Problems& p, AnimCurve& c) {
  if (!j.is_object()) {
    p.warn(path, "expected an object with \"property\" and \"keys\"");
    return false;
  }
  p.unknownKeys(j, path, {"path", "property", "interpolation", "keys"});
  c.path = readString(j, "path", path, p);
  const std::string prop = readString(j, "property", path, p);
  // The pointer is kept in the curve. Replacing a property later writes into the same
  // AnimProperty, so the pointer stays good, but a property first added after this point does not
  // bring a skipped curve back.
  c.property = AnimProperties::find(prop);
  if (!c.property) {
    p.warn(join(path, "property"), "no animatable property named \"" + prop + "\" (curve skipped)");
    return false;
  }
  const AnimValueKind kind = c.property->kind;
  const std::string interp = readString(j, "interpolation", path, p);
  if (interp == "step") {
    c.step = true;
  } else if (!interp.empty() && interp != "linear") {
    p.warn(join(path, "interpolation"), "expected \"linear\" or \"step\"; using linear");
  }
  // Flags and names cannot be blended.
  if (kind == AnimValueKind::Bool || kind == AnimValueKind::Text) c.step = true;

  auto keys = j.find("keys");
  if (keys == j.end() || !keys->is_array() || keys->empty()) {
    p.warn(join(path, "keys"), "expected a list of [time, value] pairs (curve skipped)");
    return false;
  }
  // Time and value stay together in one record until sorting is done, then are split into the
  // curve's parallel lists; sorting those lists separately would pair values with the wrong times.
  struct Key {
    float time;
    Vec4 number;
    std::string text;
  };
  std::vector<Key> read;
  for (size_t i = 0; i < keys->size(); ++i) {
    const Json& k = (*keys)[i];
    Key key{0, Vec4(0.0f), {}};
    // The order of the tests matters: k[0] and k[1] are touched only once `k` is known to be an
    // array of two.
    if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !readKeyValue(k[1], kind, key.number, key.text)) {
      p.warn(at(join(path, "keys"), i),
             std::string("expected [time, value] with ") + animKindName(kind) + " for " + prop + " (key skipped)");
      continue;
    }
    key.time = k[0].get<float>();
    read.push_back(std::move(key));
  }
  // Every key was skipped, and each has already been reported, so no further message is needed.
  if (read.empty()) return false;
  // The stable sort keeps file order among equal times, which allows a jump: with [0.5, 1]
  // followed by [0.5, 2], a linear curve runs up to 1 and reads 2 from 0.5 s on.
  if (!std::is_sorted(read.begin(), read.end(), [](const Key& a, const Key& b) { return a.time < b.time; })) {
    p.warn(join(path, "keys"), "keys are not in time order; sorted them");
    std::stable_sort(read.begin(), read.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  }
  for (Key& k : read) {
    c.times.push_back(k.time);
    if (kind == AnimValueKind::Text) c.texts.push_back(std::move(k.text));
    else c.numbers.push_back(k.number);
  }
  return true;
}

// The integer test must come before the general number test, which accepts integers as well: 3 is
// passed as an int, 3.0 as a float. Lists and objects are refused and leave `out` as it was.
bool readArg(const Json& j, Arg& out) {
  if (j.is_null()) out = std::monostate{};
  else if (j.is_boolean()) out = j.get<bool>();
  else if (j.is_number_integer()) out = j.get<int>();
  else if (j.is_number()) out = j.get<float>();
  else if (j.is_string()) out = j.get<std::string>();
  else return false;
  return true;
}

// Never returns null: unusable input gives an empty clip after a warning, and clipNamed relies on
// that. It serves clips from their own files, those under "clips", and those written directly in a
// state.
std::shared_ptr<const AnimationClip> readClip(const Json& j, std::string name, const std::string& path, const Problems& p) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = std::move(name);
  if (!j.is_object()) {
    p.warn(path, "expected a clip object (using an empty clip)");
    return clip;
  }
  p.unknownKeys(j, path, {"length", "loop", "curves", "events"});
  readBool(j, "loop", clip->loop, path, p);
  if (auto curves = j.find("curves"); curves != j.end()) {
    if (!curves->is_array()) p.warn(join(path, "curves"), "expected a list");
    else
      for (size_t i = 0; i < curves->size(); ++i) {
        AnimCurve c;
        if (readCurve((*curves)[i], at(join(path, "curves"), i), p, c)) clip->curves.push_back(std::move(c));
      }
  }
  if (auto events = j.find("events"); events != j.end()) {
    if (!events->is_array()) p.warn(join(path, "events"), "expected a list");
    else
      for (size_t i = 0; i < events->size(); ++i) {
        const Json& e = (*events)[i];
        const std::string ep = at(join(path, "events"), i);
        if (!e.is_object()) {
          p.warn(ep, "expected {\"time\": seconds, \"function\": name}");
          continue;
        }
        p.unknownKeys(e, ep, {"time", "function", "arg"});
        AnimEvent ev;
        ev.function = readString(e, "function", ep, p);
        if (ev.function.empty()) {
          p.warn(ep, "an event needs a \"function\" (event skipped)");
          continue;
        }
        // Without a "time" the event stays at 0, the start of the clip.
        readNumber(e, "time", ev.time, ep, p);
        // A bad argument costs only the argument; the event itself is kept.
        if (auto a = e.find("arg"); a != e.end() && !readArg(*a, ev.arg))
          p.warn(join(ep, "arg"), "expected a number, a string or true/false (argument dropped)");
        clip->events.push_back(std::move(ev));
      }
  }
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });

  // Without a length the clip lasts until its last key or event.
  float last = 0;
  // times.back() is the latest key because readCurve delivers sorted, non-empty times. With a last
  // key at 1 s and a last event at 1.5 s, the fallback length is 1.5.
  for (const AnimCurve& c : clip->curves) last = std::max(last, c.times.back());
  for (const AnimEvent& e : clip->events) last = std::max(last, e.time);
  // A given length wins even if it is shorter than the curves. One of the wrong type is reported
  // and falls back to `last`.
  if (!readNumber(j, "length", clip->length, path, p)) clip->length = last;
  if (clip->length < 0) {
    p.warn(join(path, "length"), "a length cannot be negative; using 0");
    clip->length = 0;
  }
  // Must follow the steps that settle the length, since a negative length has just become 0 and
  // has to end looping too.
  if (clip->loop && clip->length <= 0) {
    p.warn(join(path, "loop"), "a clip of length 0 cannot loop; playing it once");
    clip->loop = false;
  }
  // Only reports; the event stays in the list. The slack spares an event placed right at the end
  // when its float time lies a hair beyond the length.
  for (size_t i = 0; i < clip->events.size(); ++i) {
    const AnimEvent& e = clip->events[i];
    if (e.time < 0 || e.time > clip->length + kTimeSlack)
      p.warn(path, "event \"" + e.function + "\" at " + std::to_string(e.time) + " s lies outside the clip (0 to " +
                       std::to_string(clip->length) + " s) and never fires");
  }
  return clip;
}

// "star" and "star.json" both give "anim/star.json". The extension test is case-sensitive, so
// "star.JSON" becomes "anim/star.JSON.json".
std::string animFile(std::string_view name) {
  std::string rel = "anim/" + std::string(name);
  if (!rel.ends_with(".json")) rel += ".json";
  return rel;
}

// Reads and parses a JSON file of content/anim/; logs why not and returns false when it cannot.
bool readAnimJson(std::string_view name, const char* what, std::string& key, Json& out) {
  const std::string rel = animFile(name);
  const auto file = Resources::contentFile(rel);
  if (!file) {
    // Failures are not cached, so each animator that names a missing file gets here again; that is
    // why this function logs through Log::once.
    Log::once(Log::Level::Warning, std::string(what) + " \"" + std::string(name) + "\": no file " +
                                       (Resources::contentRoot() / rel).string());
    return false;
  }
  // Set as soon as the file is found: the callers use `key` both as their cache key and as the
  // file name in later messages.
  key = file->string();
  std::string error;
  const auto text = Resources::readFile(*file, &error);
  if (!text) {
    Log::once(Log::Level::Error, key + ": cannot be read: " + error);
    return false;
  }
  if (!parseJsonText(*text, out, error)) {
    Log::once(Log::Level::Error, key + ": " + error);
    return false;
  }
  return true;
}

// `ok` is only ever set to false, so a good condition cannot undo an earlier bad one. The caller
// then drops the whole transition: all conditions must hold, so leaving out just the bad one would
// make the transition easier to take than written.
void readCondition(const Json& j, const std::string& path, const Problems& p, const AnimatorController& ctl,
                   AnimTransition& t, bool& ok) {
  if (!j.is_object()) {
    p.warn(path, "expected {\"param\": name, ...}");
    ok = false;
    return;
  }
  p.unknownKeys(j, path, {"param", "is", "greater", "less"});
  const std::string name = readString(j, "param", path, p);
  AnimCondition c;
  c.parameter = ctl.findParameter(name);
  if (c.parameter < 0) {
    p.warn(join(path, "param"), "no parameter named \"" + name + "\"");
    ok = false;
    return;
  }
  const AnimParameter& param = ctl.parameters[c.parameter];
  bool is = true;
  // One condition holds one test. If both keys are given, only "greater" is read, so a range such
  // as 1 to 5 takes two entries for the same parameter, one with each key.
  if (param.type == AnimParameter::Type::Float) {
    if (readNumber(j, "greater", c.threshold, path, p)) c.test = AnimCondition::Test::Greater;
    else if (readNumber(j, "less", c.threshold, path, p)) c.test = AnimCondition::Test::Less;
    else {
      p.warn(path, "a float parameter needs \"greater\" or \"less\"");
      ok = false;
      return;
    }
  } else {
    // "is" may be left out: {"param": "open"} tests for true, and adding "is": false tests for the
    // opposite.
    readBool(j, "is", is, path, p);
    if (param.type == AnimParameter::Type::Trigger && !is) {
      p.warn(join(path, "is"), "a trigger can only be tested for being set");
      ok = false;
      return;
    }
    c.test = is ? AnimCondition::Test::IsTrue : AnimCondition::Test::IsFalse;
  }
  t.conditions.push_back(c);
}

}  // namespace

// The wording completes readCurve's key message, as in "expected [time, value] with a colour for
// Image.color". A new kind needs its text here, or it reads "a value".
const char* animKindName(AnimValueKind kind) {
  switch (kind) {
    case AnimValueKind::Float: return "a number";
    case AnimValueKind::Vec2: return "[x, y]";
    case AnimValueKind::Vec3: return "[x, y, z]";
    case AnimValueKind::Color: return "a colour";
    case AnimValueKind::Bool: return "true or false";
    case AnimValueKind::Text: return "a string";
  }
  return "a value";
}

// Needs at least one key, as readCurve ensures.
AnimSample AnimCurve::sample(double time) const {
  AnimSample s;
  // The index of the last key at or before `time` (0 before the first key).
  const auto upper = std::upper_bound(times.begin(), times.end(), time + kTimeSlack,
                                      [](double t, float key) { return t < key; });
  // `upper` is the first key later than `time`, so the key before it applies. With keys at 0, 0.5
  // and 1 and a time of 0.5, `upper` is index 2 and `i` is 1. Before the first key there is
  // nothing to step back to, and subtracting 1 from 0 would wrap around.
  const size_t i = upper == times.begin() ? 0 : static_cast<size_t>(upper - times.begin()) - 1;
  if (!texts.empty()) {
    s.text = texts[i];
    return s;
  }
  // The second test keeps times[i + 1] within the list. The third covers times before the first
  // key, and a time that reached key `i` only through the slack, where blending would start from a
  // negative fraction.
  if (step || i + 1 >= times.size() || time <= times[i]) {
    s.number = numbers[i];
    return s;
  }
  // For keys of 0 at 1 s and 10 at 3 s, a time of 1.5 gives a span of 2, `k` of 0.25 and a value
  // of 2.5. Colours blend the same way, component by component.
  const float span = times[i + 1] - times[i];
  const float k = span > 0 ? static_cast<float>((time - times[i]) / span) : 1.0f;
  s.number = numbers[i] + (numbers[i + 1] - numbers[i]) * std::clamp(k, 0.0f, 1.0f);
  return s;
}

// Gives the first exact match, case included. fromJson also calls it while the list is still
// growing, to detect repeated names.
int AnimatorController::findState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findParameter(std::string_view parameterName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<const AnimationClip> AnimationClip::load(std::string_view name) {
  std::string key;
  Json j;
  const std::string rel = animFile(name);
  if (auto file = Resources::contentFile(rel)) {
    auto it = clipCache().find(file->string());
    if (it != clipCache().end()) return it->second;
  }
  if (!readAnimJson(name, "Animation clip", key, j)) return nullptr;
  std::string clipName(name);
  if (clipName.ends_with(".json")) clipName.resize(clipName.size() - 5);
  // The name loses its ".json" beforehand, so the clip is called "star" whichever way it was asked
  // for; problems are reported under the file path instead.
  auto clip = readClip(j, clipName, "", Problems(key));
  // `key` is the same path string that the lookup above uses; if the two were built differently,
  // the cache would never hit.
  clipCache()[key] = clip;
  return clip;
}

std::shared_ptr<const AnimatorController> AnimatorController::load(std::string_view name) {
  if (auto file = Resources::contentFile(animFile(name))) {
    auto it = controllerCache().find(file->string());
    if (it != controllerCache().end()) return it->second;
  }
  std::string key;
  Json j;
  if (!readAnimJson(name, "Animator controller", key, j)) return nullptr;
  std::string ctlName(name);
  if (ctlName.ends_with(".json")) ctlName.resize(ctlName.size() - 5);
  auto ctl = fromJson(j, key, ctlName);
  // An unusable controller is not cached, so the next load of that name reads the file and reports
  // its problems again.
  if (!ctl) return nullptr;
  controllerCache()[key] = ctl;
  return ctl;
}

// The result is not cached here; load() does that. Clips that it takes from their own files do
// enter the clip cache.
std::shared_ptr<const AnimatorController> AnimatorController::fromJson(const Json& j, const std::string& where,
                                                                        const std::string& name) {
  const Problems p(where);
  if (!j.is_object()) {
    p.warn("", "expected a controller object with \"states\"");
    return nullptr;
  }
  p.unknownKeys(j, "", {"parameters", "defaultState", "states", "clips", "transitions"});
  auto ctl = std::make_shared<AnimatorController>();
  ctl->name = name;
  ctl->file = where;

  if (auto params = j.find("parameters"); params != j.end()) {
    if (!params->is_object()) p.warn("parameters", "expected {\"name\": false, \"name\": 0.0, \"name\": \"trigger\"}");
    else
      for (auto it = params->begin(); it != params->end(); ++it) {
        AnimParameter a;
        a.name = it.key();
        if (it->is_boolean()) {
          a.type = AnimParameter::Type::Bool;
          a.defaultValue = it->get<bool>() ? 1.0f : 0.0f;
        } else if (it->is_number()) {
          a.type = AnimParameter::Type::Float;
          a.defaultValue = it->get<float>();
        } else if (it->is_string() && it->get<std::string>() == "trigger") {
          a.type = AnimParameter::Type::Trigger;
        } else {
          p.warn(join("parameters", a.name), "expected false/true (bool), a number (float) or \"trigger\"");
          continue;
        }
        ctl->parameters.push_back(std::move(a));
      }
  }

  // Points into `j`, so it is good only during this call; the clips built from it are copies.
  const Json* inlineClips = nullptr;
  if (auto clips = j.find("clips"); clips != j.end()) {
    if (clips->is_object()) inlineClips = &*clips;
    else p.warn("clips", "expected {\"name\": clip, ...}");
  }
  std::map<std::string, std::shared_ptr<const AnimationClip>> readInline;  // each inline clip is read once
  // A clip under "clips" is preferred to a file of the same name. Null means neither was found,
  // and the state loop then puts an empty clip in its place.
  auto clipNamed = [&](const std::string& clip, const std::string& path) -> std::shared_ptr<const AnimationClip> {
    if (inlineClips && inlineClips->contains(clip)) {
      auto& c = readInline[clip];
      // readClip never returns null, so null here means not read yet. States naming the same
      // inline clip share one object, and its warnings appear once.
      if (!c) c = readClip((*inlineClips)[clip], clip, "clips." + clip, p);
      return c;
    }
    if (auto c = AnimationClip::load(clip)) return c;
    p.warn(path, "no clip \"" + clip + "\" in \"clips\" or in content/anim/ (using an empty clip)");
    return nullptr;
  };

  auto states = j.find("states");
  if (states == j.end() || !states->is_array() || states->empty()) {
    p.warn("states", "expected a list of states [{\"name\": ..., \"clip\": ...}]; the controller is unusable");
    return nullptr;
  }
  for (size_t i = 0; i < states->size(); ++i) {
    const Json& s = (*states)[i];
    const std::string sp = at("states", i);
    if (!s.is_object()) {
      p.warn(sp, "expected {\"name\": ..., \"clip\": ...}");
      continue;
    }
    p.unknownKeys(s, sp, {"name", "clip", "speed"});
    AnimState st;
    st.name = readString(s, "name", sp, p);
    // The first state of a name wins. Skipped entries take no index: if states[0] is bad,
    // states[1] becomes index 0. Messages therefore count by file position, while stored indices
    // must come from findState.
    if (st.name.empty() || ctl->findState(st.name) >= 0) {
      p.warn(join(sp, "name"), st.name.empty() ? "a state needs a name (state skipped)"
                                                : "a second state named \"" + st.name + "\" (state skipped)");
      continue;
    }
    if (readNumber(s, "speed", st.speed, sp, p) && st.speed < 0) {
      p.warn(join(sp, "speed"), "a state cannot play backwards; using 0");
      st.speed = 0;
    }
    if (auto c = s.find("clip"); c != s.end()) {
      // A string names a clip to look up; anything else is read as a clip written in place, which
      // takes the state's name.
      if (c->is_string()) st.clip = clipNamed(c->get<std::string>(), join(sp, "clip"));
      else st.clip = readClip(*c, st.name, join(sp, "clip"), p);
    }
    // Reached without a "clip" key or when the named clip was not found. The empty clip keeps the
    // rule that a state's clip is never null.
    if (!st.clip) {
      auto empty = std::make_shared<AnimationClip>();
      empty->name = st.name;
      st.clip = empty;
    }
    ctl->states.push_back(std::move(st));
  }
  if (ctl->states.empty()) {
    p.warn("states", "no usable state; the controller is unusable");
    return nullptr;
  }

  // Without the key the index stays 0, the first usable state. A failed lookup gives -1, which
  // must not remain, as it is no valid index.
  const std::string def = readString(j, "defaultState", "", p);
  if (!def.empty()) {
    ctl->defaultState = ctl->findState(def);
    if (ctl->defaultState < 0) {
      p.warn("defaultState", "no state named \"" + def + "\"; starting in \"" + ctl->states[0].name + "\"");
      ctl->defaultState = 0;
    }
  }

  std::vector<AnimTransition> fromAny, fromStates;
  if (auto trs = j.find("transitions"); trs != j.end()) {
    if (!trs->is_array()) p.warn("transitions", "expected a list");
    else
      for (size_t i = 0; i < trs->size(); ++i) {
        const Json& t = (*trs)[i];
        const std::string tp = at("transitions", i);
        if (!t.is_object()) {
          p.warn(tp, "expected {\"from\": state, \"to\": state, ...}");
          continue;
        }
        p.unknownKeys(t, tp, {"from", "to", "exitTime", "conditions"});
        AnimTransition tr;
        const std::string from = readString(t, "from", tp, p);
        const std::string to = readString(t, "to", tp, p);
        // kAnyState is -1, the same value findState returns for an unknown name. The index alone
        // cannot tell "*" from a misspelt state, so the check below looks at the text of `from` as
        // well.
        tr.from = from == "*" ? AnimTransition::kAnyState : ctl->findState(from);
        tr.to = ctl->findState(to);
        if ((tr.from < 0 && from != "*") || tr.to < 0) {
          p.warn(tp, "no state named \"" + (tr.to < 0 ? to : from) + "\" (transition skipped)");
          continue;
        }
        tr.hasExitTime = readNumber(t, "exitTime", tr.exitTime, tp, p);
        bool ok = true;
        if (auto cs = t.find("conditions"); cs != t.end()) {
          if (!cs->is_array()) {
            p.warn(join(tp, "conditions"), "expected a list");
            ok = false;
          } else {
            for (size_t k = 0; k < cs->size(); ++k) readCondition((*cs)[k], at(join(tp, "conditions"), k), p, *ctl, tr, ok);
          }
        }
        if (!ok) {
          p.warn(tp, "transition skipped");
          continue;
        }
        // An empty condition list holds trivially, so without an exit time nothing would hold such
        // a transition back.
        if (!tr.hasExitTime && tr.conditions.empty()) {
          p.warn(tp, "a transition needs \"exitTime\" or \"conditions\" (transition skipped)");
          continue;
        }
        (tr.from == AnimTransition::kAnyState ? fromAny : fromStates).push_back(std::move(tr));
      }
  }
  // Any-state transitions go first, and each group keeps its file order: A to B, * to C, B to A is
  // stored as * to C, A to B, B to A.
  ctl->transitions = std::move(fromAny);
  ctl->transitions.insert(ctl->transitions.end(), fromStates.begin(), fromStates.end());
  return ctl;
}

// Both caches must go together: a cached controller holds its clips, so clearing only the clips
// would keep serving the old ones through it. Objects still in use stay alive through their shared
// pointers, so their holders see new content only after loading again.
void AnimatorController::clearCache() {
  controllerCache().clear();
  clipCache().clear();
}

}  // namespace engine
