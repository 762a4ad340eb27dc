#pragma once

#include <cstdint>

namespace peelora {

// How much of a round's scratch points the card still holds for an erased fraction.
// The bar stays full up to `freePercentToScratch`, then empties over a further quarter of the card.
class ScratchPoints {
 public:
  // The bar's value for a progress report, already kept to the bar's 0..1 range.
  static float barValue(float progress, float freePercentToScratch);
  // The points kept for a bar value: computed in 32-bit float and truncated toward zero.
  static int32_t pointsFor(float barValue, int32_t amountOfPointsScratching);
};

}  // namespace peelora
