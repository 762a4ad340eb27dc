/*
 * Draws numbers from one 64-bit Mersenne Twister shared by all callers under a mutex, so both
 * range() overloads advance the same sequence.
 */
#include "engine/Random.hpp"

#include <mutex>
#include <random>

namespace peelora {

namespace {

struct RandomState {
  std::mutex mutex;
  std::mt19937_64 engine{std::random_device{}()};
};

RandomState& state() {
  static RandomState s;
  return s;
}

}  // namespace

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) {
    return minInclusive;
  }
  RandomState& s = state();
  std::lock_guard lock(s.mutex);
  // This distribution includes both ends, hence the - 1: range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(s.engine);
}

float Random::range(float minInclusive, float maxInclusive) {
  // Written as a negation so that a NaN bound also returns early.
  if (!(maxInclusive > minInclusive)) {
    return minInclusive;
  }
  RandomState& s = state();
  std::lock_guard lock(s.mutex);
  std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
  return d(s.engine);
}

void Random::setSeed(uint64_t seed) {
  RandomState& s = state();
  std::lock_guard lock(s.mutex);
  s.engine.seed(seed);
}

}  // namespace peelora
