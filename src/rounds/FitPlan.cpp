#include "rounds/FitPlan.hpp"

#include <algorithm>

#include "rounds/CardSize.hpp"

namespace peelora {

FitPlan FitPlan::scaling() { return FitPlan{CARD_WIDTH, CARD_HEIGHT, 0, 0}; }

FitPlan FitPlan::trimming(int32_t orginalWidth, int32_t orginalHeight) {
  FitPlan plan;
  plan.resizedWidth = std::max(orginalWidth, CARD_WIDTH);
  plan.resizedHeight = std::max(orginalHeight, CARD_HEIGHT);
  // The remainder of an odd excess stays on the right and at the top.
  plan.cutX = orginalWidth > CARD_WIDTH ? (orginalWidth - CARD_WIDTH) / 2 : 0;
  plan.cutY = orginalHeight > CARD_HEIGHT ? (orginalHeight - CARD_HEIGHT) / 2 : 0;
  return plan;
}

int32_t FitPlan::cutTopRow() const { return resizedHeight - cutY - CARD_HEIGHT; }

}  // namespace peelora
