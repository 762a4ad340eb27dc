#pragma once

#include <cstdint>

namespace peelora {

// Uniform random numbers for game logic; thread-safe. Seeded from the system at start;
// setSeed makes a run repeatable (tests).
class Random {
 public:
  // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int range(int minInclusive, int maxExclusive);
  // A float in [minInclusive, maxInclusive].
  static float range(float minInclusive, float maxInclusive);
  static void setSeed(uint64_t seed);
};

}  // namespace peelora
