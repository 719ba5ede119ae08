#pragma once
#include <cstdint>

namespace engine {

/// The one seedable random source of the game (`--seed`). Same seed, same sequence.
class Random {
public:
  static void seed(uint64_t s);
  /// Uniform float in [min, max] (inclusive, as game scripts expect).
  static float range(float min, float max);
  /// Uniform integer in [min, max) (max exclusive); returns min when max <= min.
  static int range(int min, int max);
  /// Uniform float in [0, 1].
  static float value();
  static uint64_t next();
};

}  // namespace engine
