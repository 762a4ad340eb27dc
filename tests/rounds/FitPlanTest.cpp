/*
 * Compares the trimming and scaling plans with worked sizes around a 550 x 600 card.
 */
#include "rounds/FitPlan.hpp"

#include <gtest/gtest.h>

namespace peelora {
namespace {

struct SizeCase {
  int32_t width, height;
  FitPlan expected;
  int32_t topRow;
};

TEST(FitPlan, TrimmingWorkedSizes) {
  // For 1000 x 1000 the excess of 450 x 400 is halved to 225 and 200. For 551 x 601 halving 1
  // gives 0, so the top row becomes 601 - 600 - 0 = 1. Sides below the card size are raised to it,
  // as 400 x 300 shows.
  const SizeCase cases[] = {
      {1000, 1000, {1000, 1000, 225, 200}, 200},
      {551, 601, {551, 601, 0, 0}, 1},  // odd excess: the extra row is cut from the top
      {500, 800, {550, 800, 0, 100}, 100},
      {800, 500, {800, 600, 125, 0}, 0},
      {400, 300, {550, 600, 0, 0}, 0},
      {1001, 601, {1001, 601, 225, 0}, 1},
      {550, 600, {550, 600, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    const FitPlan plan = FitPlan::trimming(c.width, c.height);
    EXPECT_EQ(plan, c.expected) << c.width << " x " << c.height;
    EXPECT_EQ(plan.cutTopRow(), c.topRow) << c.width << " x " << c.height;
  }
}

TEST(FitPlan, ScalingUsesTheWholeCardWhateverTheSize) {
  EXPECT_EQ(FitPlan::scaling(), (FitPlan{550, 600, 0, 0}));
  EXPECT_EQ(FitPlan::scaling().cutTopRow(), 0);
}

}  // namespace
}  // namespace peelora
