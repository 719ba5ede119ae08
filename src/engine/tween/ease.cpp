#include "engine/tween/ease.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {
// Out-elastic: amplitude and period (as a fraction of the duration).
constexpr double kElasticAmplitude = 1.70158;
constexpr double kElasticPeriod = 0.3;

constexpr const char* kNames[] = {"Linear", "OutQuad", "OutCubic", "OutElastic"};

double outElastic(double t, double duration) {
  // The period scales with the duration, so the curve's shape over t is the same for every
  // duration; a zero duration would divide by zero, so it takes the shape of a 1 s tween.
  const double d = duration > 0 ? duration : 1.0;
  const double twoPi = 2.0 * std::numbers::pi;
  const double period = kElasticPeriod * d;
  const double shift = period / twoPi * std::asin(1.0 / kElasticAmplitude);
  return kElasticAmplitude * std::pow(2.0, -10.0 * t) * std::sin((t * d - shift) * twoPi / period) + 1.0;
}
}  // namespace

std::span<const char* const> enumNames(Ease) { return kNames; }

float ease(Ease curve, float t, float duration) {
  // The ends are exact for every curve (out-elastic's formula alone gives 1.0017 at t = 1).
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  const double x = t;
  switch (curve) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return static_cast<float>(-x * (x - 2.0));
    case Ease::OutCubic: return static_cast<float>((x - 1.0) * (x - 1.0) * (x - 1.0) + 1.0);
    case Ease::OutElastic: return static_cast<float>(outElastic(x, duration));
  }
  return t;
}

}  // namespace engine
