#pragma once
// Timed routines: C++20 coroutines owned by a component and resumed by the world in the frame's
// routine phase. A routine stops when its component is destroyed, when its object is
// deactivated, or when stopped; disabling the component alone does not stop it.
//
//   Routine Fader::fadeOut() {
//     for (float t = 0; t < 1; t += Time::deltaTime()) { alpha = 1 - t; co_await NextFrame{}; }
//     co_await WaitSeconds{0.5f};
//   }
#include "engine/core/coroutine.h"
#include <functional>

namespace engine {

class Routine {
public:
  struct promise_type {
    enum class Wait { None, Frame, Seconds, RealSeconds, Until };
    Wait wait = Wait::None;
    double wakeAt = 0;  // game or real seconds, by `wait`
    std::function<bool()> until;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// Hands the coroutine over (to the world).
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

private:
  Handle h_;
};

/// Waits until the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = Routine::promise_type::Wait::Frame; }
  void await_resume() const noexcept {}
};

/// Waits `seconds` of scaled game time (held while the time scale is 0).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Waits `seconds` of unscaled time.
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Waits until `condition` holds, checked once per frame.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = Routine::promise_type::Wait::Until;
    h.promise().until = condition;
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
