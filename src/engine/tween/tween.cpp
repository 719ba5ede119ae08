#include "engine/tween/tween.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace engine {
namespace {
// Frame steps are floats summed over many frames; without this slack a tween of 0.4 s could need
// a 25th frame at 60 steps a second because the sum of 24 steps falls a hair short of 0.4.
constexpr double kEndSlack = 1e-6;
}  // namespace

// Floats, 2- and 3-vectors all run as a 3-vector; `dims` says how many components are real.
struct Tweens::Entry {
  uint64_t id = 0;
  ObjectRef target;
  ComponentRefBase guard;
  bool guarded = false;
  int dims = 1;
  std::function<Vec3()> get;
  std::function<void(Vec3)> set;
  Vec3 from{0.0f};
  Vec3 to{0.0f};
  float duration = 0;
  float delay = 0;
  double elapsed = 0;  // of the tween's own time (scaled or not), delay included
  Ease curve = Ease::OutQuad;
  bool unscaled = false;
  bool started = false;
  bool ended = false;
  std::vector<std::function<void()>> completion;
};

Tweens::Tweens() = default;
Tweens::~Tweens() = default;

Tween Tweens::add(ObjectRef target, const Component* guard, int dims, std::function<Vec3()> get,
                  std::function<void(Vec3)> set, Vec3 to, float duration) {
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->target = target;
  if (guard) {
    e->guard.setBase(const_cast<Component*>(guard));
    e->guarded = true;
  }
  e->dims = dims;
  e->get = std::move(get);
  e->set = std::move(set);
  e->to = to;
  e->duration = duration > 0 ? duration : 0;
  if (!target) Log::warning("Tween: made with no target object; it stops at its first step");
  entries_.push_back(std::move(e));
  return Tween(entries_.back()->id);
}

Tweens::Entry* Tweens::find(uint64_t id) const {
  if (id == 0) return nullptr;
  // Handles are mostly used right after the tween is made, so look from the newest.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if ((*it)->id == id) return (*it)->ended ? nullptr : it->get();
  return nullptr;
}

// One step of one tween; returns false once the tween has ended (completed, stopped, orphaned).
bool Tweens::run(Entry& e) {
  const Object* target = e.target.get();
  if (!target || target->isDestroyed() || (e.guarded && !e.guard.getBase())) return false;
  e.elapsed += e.unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (e.elapsed < e.delay) return true;
  if (!e.started) {
    e.from = e.get();
    e.started = true;
  }
  const double t = e.duration > 0 ? (e.elapsed - e.delay) / e.duration : 1.0;
  if (t < 1.0 - kEndSlack) {
    const float k = ease(e.curve, static_cast<float>(t), e.duration);
    e.set(e.from + (e.to - e.from) * k);
    return true;
  }
  e.set(e.to);
  e.ended = true;
  // The steps are moved out first: one of them may stop or make tweens on the same target.
  std::vector<std::function<void()>> steps = std::move(e.completion);
  for (auto& s : steps) s();
  return false;
}

void Tweens::step() {
  // Tweens made while this runs (by completion steps) are appended and wait for the next frame;
  // entries are heap-allocated so that appending never moves the one being stepped.
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.ended) continue;
    try {
      if (!run(e)) e.ended = true;
    } catch (const std::exception& ex) {
      e.ended = true;
      const Object* o = e.target.get();
      Log::error("Tween on " + (o ? o->path() : std::string("a destroyed object")) + " threw: " + ex.what() +
                 "; stopped it");
    } catch (...) {
      e.ended = true;
      Log::error("Tween threw a non-standard exception; stopped it");
    }
  }
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->ended; });
}

int Tweens::stopAll(ObjectRef target) {
  int n = 0;
  for (auto& e : entries_)
    if (!e->ended && e->target == target) {
      e->ended = true;
      ++n;
    }
  return n;
}

int Tweens::countOf(ObjectRef target) const {
  int n = 0;
  for (auto& e : entries_)
    if (!e->ended && e->target == target) ++n;
  return n;
}

size_t Tweens::size() const {
  return std::count_if(entries_.begin(), entries_.end(), [](const std::unique_ptr<Entry>& e) { return !e->ended; });
}

// ---- Tween ----

Tween Tween::to(ObjectRef target, std::function<float()> get, std::function<void(float)> set, float to,
                float duration) {
  return world().system<Tweens>().add(
      target, nullptr, 1, [get = std::move(get)] { return Vec3(get(), 0.0f, 0.0f); },
      [set = std::move(set)](Vec3 v) { set(v.x); }, Vec3(to, 0.0f, 0.0f), duration);
}

Tween Tween::to(ObjectRef target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                float duration) {
  return world().system<Tweens>().add(
      target, nullptr, 2, [get = std::move(get)] { return Vec3(get(), 0.0f); },
      [set = std::move(set)](Vec3 v) { set(Vec2(v)); }, Vec3(to, 0.0f), duration);
}

Tween Tween::to(ObjectRef target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                float duration) {
  return world().system<Tweens>().add(target, nullptr, 3, std::move(get), std::move(set), to, duration);
}

Tween Tween::to(ObjectRef target, float& value, float to, float duration) {
  float* p = &value;
  return Tween::to(target, [p] { return *p; }, [p](float v) { *p = v; }, to, duration);
}

Tween Tween::to(Component& owner, float& value, float to, float duration) {
  float* p = &value;
  return world().system<Tweens>().add(
      owner.object().ref(), &owner, 1, [p] { return Vec3(*p, 0.0f, 0.0f); }, [p](Vec3 v) { *p = v.x; },
      Vec3(to, 0.0f, 0.0f), duration);
}

Tween Tween::scale(Object& target, float to, float duration) {
  // The runner checks the target is alive before every step, so the raw pointer is safe here.
  Object* o = &target;
  return Tween::to(
      target.ref(), [o] { return o->transform.localScale.x; }, [o](float s) { o->transform.localScale = Vec3(s); },
      to, duration);
}

Tween Tween::localMove(Object& target, Vec3 to, float duration) {
  Object* o = &target;
  return Tween::to(
      target.ref(), std::function<Vec3()>([o] { return o->transform.localPosition; }),
      std::function<void(Vec3)>([o](Vec3 p) { o->transform.localPosition = p; }), to, duration);
}

int Tween::stopAll(ObjectRef target) {
  Tweens* t = World::exists() ? world().findSystem<Tweens>() : nullptr;
  return t ? t->stopAll(target) : 0;
}

int Tween::countOf(ObjectRef target) {
  Tweens* t = World::exists() ? world().findSystem<Tweens>() : nullptr;
  return t ? t->countOf(target) : 0;
}

Tweens::Entry* Tweens::lookup(uint64_t id) {
  Tweens* t = World::exists() ? world().findSystem<Tweens>() : nullptr;
  return t ? t->find(id) : nullptr;
}

Tween& Tween::ease(Ease curve) {
  if (Tweens::Entry* e = Tweens::lookup(id_)) e->curve = curve;
  return *this;
}

Tween& Tween::unscaled(bool on) {
  if (Tweens::Entry* e = Tweens::lookup(id_)) e->unscaled = on;
  return *this;
}

Tween& Tween::delay(float seconds) {
  if (Tweens::Entry* e = Tweens::lookup(id_))
    if (!e->started) e->delay = seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::onComplete(std::function<void()> step) {
  if (Tweens::Entry* e = Tweens::lookup(id_)) e->completion.push_back(std::move(step));
  return *this;
}

void Tween::stop() {
  if (Tweens::Entry* e = Tweens::lookup(id_)) e->ended = true;
}

bool Tween::isActive() const { return Tweens::lookup(id_) != nullptr; }

}  // namespace engine
