/*
 * Draws repeatable random numbers from one 64-bit state kept in the current Context.
 */
#include "engine/core/random.h"

#include "engine/core/context.h"

namespace engine {
namespace {
constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
struct RandomState {
  uint64_t state = kGolden;  // seed 0
};
uint64_t& state() { return Context::current().part<RandomState>().state; }
}  // namespace

// Seed 0 gives kGolden itself, the state an unseeded generator starts from.
void Random::seed(uint64_t s) { state() = s ^ kGolden; }

// splitmix64: tiny, fast and the same on every platform.
uint64_t Random::next() {
  uint64_t z = (state() += kGolden);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 24 bits, which a float holds exactly; 16777215 / 16777215 gives 1.
float Random::value() { return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1); }

float Random::range(float min, float max) { return min + (max - min) * value(); }

int Random::range(int min, int max) {
  if (max <= min) return min;
  // For range(3, 7), a draw of 10 gives 3 + 10 % 4 = 5.
  return min + static_cast<int>(next() % static_cast<uint64_t>(max - min));
}

}  // namespace engine
