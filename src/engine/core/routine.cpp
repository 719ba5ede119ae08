/*
 * Handles the ownership of coroutines, errors that escape them, and timed waits. A wait only notes
 * its kind and wake time in the promise; the world reads these each frame to decide whether to
 * resume.
 */
#include "engine/core/routine.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::error(std::string("routine stopped by an exception: ") + e.what());
  } catch (...) {
    Log::error("routine stopped by an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    // Destroying comes before overwriting, or the old coroutine would leak.
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = Routine::promise_type::Wait::Seconds;
  h.promise().wakeAt = Time::time() + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = Routine::promise_type::Wait::RealSeconds;
  h.promise().wakeAt = Time::unscaledTime() + seconds;
}

}  // namespace engine
