/*
 * Plays a controller's states on one object and steps the animators of a world. Animators::step()
 * hands each live animator its frame time; advance() moves the state clock, fires events, writes
 * curves and may take one transition. Calls such as SetBool() and Play() only change parameters or
 * the current state, and the next step acts on them. Because an event can call back into the
 * animator, enter() raises a generation count that the running step compares before it goes on.
 * The controller loads on first use through ensureLoaded(), which must succeed before the state or
 * values are read.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {
// Frame steps are floats summed into the state time; without this slack an event at 0.5 s could
// wait a frame longer because 30 steps of 1/60 s sum to a hair under 0.5. Every comparison of a
// time against the state time uses the same slack, so nothing fires twice.
constexpr double kSlack = 1e-6;
// A looping clip far shorter than a frame would otherwise loop thousands of times in one step.
constexpr int64_t kMaxLoopsPerStep = 64;
// currentState() returns a reference, so the empty name needs storage that outlives the call.
const std::string kNoState;
}  // namespace

void Animator::visitFields(FieldVisitor& v) {
  field(v, "controller", controller);
  field(v, "speed", speed);
  field(v, "unscaledTime", unscaledTime);
}

void Animator::awake() { world().system<Animators>().add(*this); }

void Animator::onEnable() {
  // A re-enabled animator starts over in its default state, as a freshly loaded object does. The
  // first enable keeps what other components set while the object woke (a Play, parameters).
  if (ensureLoaded() && wasLive_) enter(ctl_->defaultState);
}

void Animator::onDisable() { wasLive_ = true; }

void Animator::warnOnce(const std::string& problem) const {
  Log::once(Log::Level::Warning,
            "Animator on " + object().path() + " (controller \"" + controller + "\"): " + problem);
}

// Loads on first use and again when the controller name changes. A failed load is remembered as
// well, so later calls return false without trying the file until the name changes. A new
// controller resets the parameters to their defaults and enters its default state.
bool Animator::ensureLoaded() {
  if (loaded_ && loadedName_ == controller) return ctl_ != nullptr;
  loaded_ = true;
  loadedName_ = controller;
  ctl_ = controller.empty() ? nullptr : AnimatorController::load(controller);
  values_.clear();
  state_ = -1;
  targets_.clear();
  if (!ctl_) return false;
  for (const AnimParameter& p : ctl_->parameters) values_.push_back(p.defaultValue);
  enter(ctl_->defaultState);
  return true;
}

const AnimatorController* Animator::controllerData() { return ensureLoaded() ? ctl_.get() : nullptr; }

// Needs a loaded controller and a valid state index. The cached curve targets are reset because
// they are indexed by the curves of the clip being left.
void Animator::enter(int state) {
  state_ = state;
  time_ = 0;
  entryPending_ = true;
  ++generation_;
  targets_.assign(ctl_->states[state].clip->curves.size(), ObjectRef());
}

int Animator::parameter(std::string_view name, AnimParameter::Type type, const char* use) {
  if (!ensureLoaded()) return -1;
  const int i = ctl_->findParameter(name);
  if (i < 0) {
    warnOnce(std::string(use) + ": no parameter \"" + std::string(name) + "\"");
    return -1;
  }
  if (ctl_->parameters[i].type != type) {
    warnOnce(std::string(use) + ": parameter \"" + std::string(name) + "\" is of another type");
    return -1;
  }
  return i;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (int i = parameter(name, AnimParameter::Type::Bool, "SetBool"); i >= 0) values_[i] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) {
  const int i = parameter(name, AnimParameter::Type::Bool, "GetBool");
  return i >= 0 && values_[i] != 0;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (int i = parameter(name, AnimParameter::Type::Float, "SetFloat"); i >= 0) values_[i] = value;
}

float Animator::GetFloat(std::string_view name) {
  const int i = parameter(name, AnimParameter::Type::Float, "GetFloat");
  return i >= 0 ? values_[i] : 0.0f;
}

void Animator::SetTrigger(std::string_view name) {
  if (int i = parameter(name, AnimParameter::Type::Trigger, "SetTrigger"); i >= 0) values_[i] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  if (int i = parameter(name, AnimParameter::Type::Trigger, "ResetTrigger"); i >= 0) values_[i] = 0;
}

void Animator::Play(std::string_view state) {
  if (!ensureLoaded()) {
    warnOnce("Play(\"" + std::string(state) + "\") without a usable controller");
    return;
  }
  const int s = ctl_->findState(state);
  if (s < 0) {
    warnOnce("Play: no state \"" + std::string(state) + "\"");
    return;
  }
  enter(s);
}

bool Animator::IsInState(std::string_view state) { return ensureLoaded() && ctl_->states[state_].name == state; }

const std::string& Animator::currentState() { return ensureLoaded() ? ctl_->states[state_].name : kNoState; }

float Animator::normalizedTime() {
  if (!ensureLoaded()) return 0;
  const float length = ctl_->states[state_].clip->length;
  return length > 0 ? static_cast<float>(time_ / length) : 1.0f;
}

void Animator::advance(double seconds) {
  if (!ensureLoaded()) return;
  const bool entry = entryPending_;
  entryPending_ = false;
  const double from = time_;
  // The clamp keeps the clock from running back, which the event window relies on. With 0.02
  // seconds and a state speed of 2 the clock moves 0.04 s.
  time_ += std::max(seconds * ctl_->states[state_].speed, 0.0);
  const uint64_t generation = generation_;
  fireEvents(from, time_, entry);
  // An event may have switched the state (it starts at the next step) or turned this animator off.
  if (generation != generation_ || !isActiveAndEnabled()) return;
  applyCurves();
  if (!isActiveAndEnabled()) return;

  const AnimTransition* t = findTransition();
  if (!t) return;
  // Only triggers this transition tests are used up; others stay set for later transitions.
  for (const AnimCondition& c : t->conditions)
    if (ctl_->parameters[c.parameter].type == AnimParameter::Type::Trigger) values_[c.parameter] = 0;
  enter(t->to);
  // The entry events fire right here; left pending, they would fire again in the next step.
  entryPending_ = false;
  const uint64_t entered = generation_;
  fireEvents(0, 0, true);
  if (entered != generation_ || !isActiveAndEnabled()) return;
  applyCurves();
}

void Animator::fireEvents(double from, double to, bool fromEntry) {
  const AnimState& state = ctl_->states[state_];
  const AnimationClip& clip = *state.clip;
  if (clip.events.empty()) return;
  // Events fire for occurrences in (lo, hi]; at entry the window includes time 0.
  const double lo = fromEntry ? -std::numeric_limits<double>::infinity() : from + kSlack;
  // At 0.4999999 the slack lets an event at 0.5 fire, and the next window begins just above 0.5,
  // so it does not fire again.
  const double hi = to + kSlack;
  const uint64_t generation = generation_;
  // Returns false once the receiver has changed the state or switched the animator off, which ends
  // the scan: the remaining events belong to a state that is no longer playing.
  auto fire = [&](const AnimEvent& e) {
    if (!object().sendMessage(e.function, e.arg))
      warnOnce("state \"" + state.name + "\": event \"" + e.function + "\" has no receiver on the object");
    return generation == generation_ && isActiveAndEnabled();
  };
  if (!clip.loop) {
    for (const AnimEvent& e : clip.events)
      if (e.time > lo && e.time <= hi && !fire(e)) return;
    return;
  }
  const double length = clip.length;
  // The division needs a length above 0, which readClip() ensures for looping clips. With length
  // 0.5, from 0.4 and to 1.2, loops 0 to 2 are scanned and an event at 0.25 fires once, at 0.75.
  const int64_t last = static_cast<int64_t>(std::floor(hi / length));
  int64_t first = fromEntry ? 0 : std::max<int64_t>(0, static_cast<int64_t>(std::floor(lo / length)) - 1);
  first = std::max(first, last - kMaxLoopsPerStep);
  for (int64_t loop = first; loop <= last; ++loop)
    for (const AnimEvent& e : clip.events) {
      const double at = static_cast<double>(loop) * length + e.time;
      if (at > lo && at <= hi && !fire(e)) return;
    }
}

// A child that was not found stays null in the cache and is looked up again next time, so one
// added later is picked up.
Object* Animator::curveTarget(size_t curve) {
  ObjectRef& ref = targets_[curve];
  Object* o = ref.get();
  if (!o || o->isDestroyed()) {
    const std::string& path = ctl_->states[state_].clip->curves[curve].path;
    o = path.empty() ? &object() : object().findChild(path);
    ref = o;
  }
  return o;
}

void Animator::applyCurves() {
  const AnimState& state = ctl_->states[state_];
  const AnimationClip& clip = *state.clip;
  if (clip.curves.empty()) return;
  // A looping clip wraps, so 1.2 s in a clip of 0.5 s samples at 0.2; others stop at the length
  // and hold the pose there.
  const double t = clip.loop ? std::fmod(time_, static_cast<double>(clip.length)) : std::min<double>(time_, clip.length);
  for (size_t i = 0; i < clip.curves.size(); ++i) {
    const AnimCurve& c = clip.curves[i];
    Object* target = curveTarget(i);
    if (!target) {
      warnOnce("state \"" + state.name + "\": no child \"" + c.path + "\" for " + c.property->name);
      continue;
    }
    if (!c.property->set(*target, c.sample(t)))
      warnOnce("state \"" + state.name + "\": " + target->path() + " has nothing to write " + c.property->name + " on");
  }
}

const AnimTransition* Animator::findTransition() const {
  const AnimState& state = ctl_->states[state_];
  const float length = state.clip->length;
  for (const AnimTransition& t : ctl_->transitions) {
    // An any-state transition into the current state is passed over; otherwise it would restart
    // that state on each step while its conditions held.
    if (t.from == AnimTransition::kAnyState ? t.to == state_ : t.from != state_) continue;
    // exitTime is a fraction of the clip: 0.9 of a 2 s clip waits for 1.8 s. A clip of length 0
    // does not wait.
    if (t.hasExitTime && length > 0 && time_ + kSlack < static_cast<double>(t.exitTime) * length) continue;
    // With no conditions all_of() is true, so an exit time alone is enough.
    const bool hold = std::all_of(t.conditions.begin(), t.conditions.end(), [&](const AnimCondition& c) {
      const float v = values_[c.parameter];
      switch (c.test) {
        case AnimCondition::Test::IsTrue: return v != 0;
        case AnimCondition::Test::IsFalse: return v == 0;
        case AnimCondition::Test::Greater: return v > c.threshold;
        case AnimCondition::Test::Less: return v < c.threshold;
      }
      return false;
    });
    if (hold) return &t;
  }
  return nullptr;
}

// ---- Animators ----

void Animators::add(Animator& animator) { animators_.emplace_back(&animator); }

void Animators::step() {
  // Animators woken by an event during this step are appended and step from the next frame.
  const size_t n = animators_.size();
  for (size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i].get();
    if (!a || !a->isActiveAndEnabled()) continue;
    const double dt = static_cast<double>(a->unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) *
                      std::max(a->speed, 0.0f);
    // An exception ends this animator's step only; the others still run.
    try {
      a->advance(dt);
    } catch (const std::exception& e) {
      Log::once(Log::Level::Error, "Animator on " + a->object().path() + " threw: " + e.what());
    }
  }
  // Dead references go after the loop, so no index shifts while stepping.
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r.get(); });
}

}  // namespace engine
