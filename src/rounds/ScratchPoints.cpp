/*
 * Maps an erased fraction to a bar value, then to whole points.
 */
#include "rounds/ScratchPoints.hpp"

#include <algorithm>

namespace peelora {

float ScratchPoints::barValue(float progress, float freePercentToScratch) {
  // With 0.15 free, 0.29 erased gives about 0.44.
  float v = 1.0f - 4.0f * (progress - freePercentToScratch);
  v = std::max(v, 0.0f);
  return std::min(v, 1.0f);
}

int32_t ScratchPoints::pointsFor(float barValue, int32_t amountOfPointsScratching) {
  return static_cast<int32_t>(barValue * static_cast<float>(amountOfPointsScratching));
}

}  // namespace peelora
