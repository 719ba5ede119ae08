#pragma once
// Easing curves: map the elapsed fraction t (0 to 1) of a tween to the fraction of the way from
// the start value to the end value. Every curve gives exactly 0 at t = 0 and exactly 1 at t = 1.
#include <span>

namespace engine {

enum class Ease {
  Linear,      // f(t) = t
  OutQuad,     // f(t) = -t (t - 2); the default of every tween
  OutCubic,    // f(t) = (t - 1)^3 + 1
  OutElastic,  // overshoots 1 and settles back, like a spring
};

/// Names of the curves, in the order of `Ease` (for reflected fields).
std::span<const char* const> enumNames(Ease);

/// The eased fraction at elapsed fraction `t` (clamped to 0..1) of a tween lasting `duration`
/// seconds; only OutElastic depends on the duration.
float ease(Ease curve, float t, float duration);

}  // namespace engine
