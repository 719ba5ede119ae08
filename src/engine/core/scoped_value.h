#pragma once
#include <utility>

namespace engine {

/// Gives `place` a new value for the time this object lives and puts the old one back as it
/// goes: the state a guard swaps in for a run (a thread's log or audio switch) and restores.
template <class T>
class ScopedValue {
public:
  ScopedValue(T& place, T value) : place_(place), saved_(std::exchange(place, std::move(value))) {}
  ~ScopedValue() { place_ = std::move(saved_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

private:
  T& place_;
  T saved_;
};

}  // namespace engine
