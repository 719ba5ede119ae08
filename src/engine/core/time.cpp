/*
 * Holds the current Context's frame clock, stepped by a fixed kStep.
 */
#include "engine/core/time.h"

#include "engine/core/context.h"

namespace engine {

Time::State& Time::state() { return Context::current().part<State>(); }

void Time::reset() { state() = State{}; }

void Time::advance() {
  State& s = state();
  s.delta = kStep * s.scale;
  // Closes a fifth of the gap per frame.
  s.smooth += (s.delta - s.smooth) * 0.2f;
  s.time += s.delta;
  s.unscaledTime += kStep;
  ++s.frames;
}

}  // namespace engine
