/*
 * Checks the two steps from scratch progress to points: barValue turns progress and the free share
 * into a bar from 0 to 1, and pointsFor cuts bar times amount down to a whole number.
 */
#include "rounds/ScratchPoints.hpp"

#include <gtest/gtest.h>

namespace peelora {
namespace {

struct ProgressCase {
  float progress;
  float freePercentToScratch;
  int32_t expectedPoints;
};

// With a quarter free the rows fit a bar that is full up to 0.25 and empty from 0.5: progress
// 0.3125 leaves 0.75, so 7.5 points become 7.
TEST(ScratchPoints, ProgressTableWithAQuarterFree) {
  const ProgressCase cases[] = {
      {0.0f, 0.25f, 10}, {0.1f, 0.25f, 10}, {0.25f, 0.25f, 10}, {0.3125f, 0.25f, 7},
      {0.375f, 0.25f, 5}, {0.5f, 0.25f, 0}, {0.75f, 0.25f, 0},  {1.0f, 0.25f, 0},
  };
  for (const auto& c : cases) {
    const float bar = ScratchPoints::barValue(c.progress, c.freePercentToScratch);
    EXPECT_EQ(ScratchPoints::pointsFor(bar, 10), c.expectedPoints) << "progress " << c.progress;
    EXPECT_GE(bar, 0.0f);
    EXPECT_LE(bar, 1.0f);
  }
}

TEST(ScratchPoints, PointsAreTruncatedNotRounded) {
  EXPECT_EQ(ScratchPoints::pointsFor(0.999f, 10), 9);
  EXPECT_EQ(ScratchPoints::pointsFor(0.999f, 100), 99);
  EXPECT_EQ(ScratchPoints::pointsFor(1.0f, 100), 100);
}

TEST(ScratchPoints, FreePercentOfOneKeepsTheWholeAmount) {
  for (float progress = 0.0f; progress <= 1.0f; progress += 0.05f) {
    EXPECT_EQ(ScratchPoints::pointsFor(ScratchPoints::barValue(progress, 1.0f), 10), 10) << progress;
  }
}

}  // namespace
}  // namespace peelora
