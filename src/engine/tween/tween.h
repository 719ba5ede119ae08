#pragma once
// Value tweens: move a value from where it is to a target value over a duration, with easing, on
// scaled or unscaled time, then run completion steps. Every tween belongs to a target object:
// `Tween::stopAll(target)` stops the target's tweens without completing them, and a tween whose
// target is destroyed stops silently. Several tweens on one target run side by side.
//
// A tween reads its start value when it starts (its first step after the delay), so a tween that
// replaces a stopped one starts from where that one stopped:
//
//   Tween::stopAll(target);
//   Tween::scale(*target, 0.95f, 0.1f).ease(Ease::OutCubic).unscaled();
//
// Tweens are stepped in the frame's tween phase, after updates, routines and animators. A tween
// made between frames or earlier in the frame takes its first step in the next tween phase, one
// frame time step in; one made by a completion step waits for the next frame. A tween of D seconds ends in the frame where D
// seconds of its time have passed: it then holds exactly the end value and its completion steps
// run, once.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/tween/ease.h"

namespace engine {

class Component;

/// A handle to one tween. Set the options right after making it; the handle may then be dropped,
/// the tween runs on. Calls on a tween that has ended do nothing.
class Tween {
public:
  Tween() = default;

  /// Tweens the value read by `get` and written by `set` to `to` over `duration` seconds.
  static Tween to(ObjectRef target, std::function<float()> get, std::function<void(float)> set, float to,
                  float duration);
  static Tween to(ObjectRef target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                  float duration);
  static Tween to(ObjectRef target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                  float duration);
  /// Tweens a float that lives as long as `target` does.
  static Tween to(ObjectRef target, float& value, float to, float duration);
  /// Tweens a float member of `owner`; the tween belongs to owner's object and stops when either
  /// is destroyed.
  static Tween to(Component& owner, float& value, float to, float duration);
  /// Tweens the local scale of `target` uniformly (all three axes) from its x scale to `to`.
  static Tween scale(Object& target, float to, float duration);
  /// Tweens the local position of `target` to `to`.
  static Tween localMove(Object& target, Vec3 to, float duration);

  /// Stops every tween of `target` where it is, without completing it; returns how many.
  static int stopAll(ObjectRef target);
  /// How many tweens of `target` are running or waiting for their delay.
  static int countOf(ObjectRef target);

  /// The easing curve (OutQuad when none is named).
  Tween& ease(Ease curve);
  /// Runs on unscaled time (1/60 s a frame whatever the time scale) instead of scaled time.
  Tween& unscaled(bool on = true);
  /// Waits `seconds` of the tween's time before it starts; only before it has started.
  Tween& delay(float seconds);
  /// Adds a step to run once when the tween ends at its end value (not when it is stopped).
  Tween& onComplete(std::function<void()> step);
  /// Stops this tween where it is, without completing it.
  void stop();
  /// True while the tween runs or waits for its delay.
  bool isActive() const;

private:
  friend class Tweens;
  explicit Tween(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

/// The per-world runner of tweens (reach it with `world().system<Tweens>()`, or use the static
/// functions of `Tween`).
class Tweens : public System {
public:
  static constexpr Phase kPhase = Phase::Tween;

  Tweens();
  ~Tweens() override;
  void step() override;

  /// Same as the Tween functions of the same names.
  int stopAll(ObjectRef target);
  int countOf(ObjectRef target) const;
  /// Tweens running or waiting, over all targets.
  size_t size() const;

private:
  friend class Tween;
  struct Entry;
  Tween add(ObjectRef target, const Component* guard, int dims, std::function<Vec3()> get,
            std::function<void(Vec3)> set, Vec3 to, float duration);
  Entry* find(uint64_t id) const;
  static Entry* lookup(uint64_t id);
  bool run(Entry& e);

  std::vector<std::unique_ptr<Entry>> entries_;
  uint64_t nextId_ = 1;
};

}  // namespace engine
