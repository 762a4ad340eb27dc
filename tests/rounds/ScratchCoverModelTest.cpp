#include "rounds/ScratchCoverModel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace peelora {
namespace {

int64_t recount(const ScratchCoverModel& model) {
  int64_t erased = 0;
  for (uint8_t v : model.mask()) erased += v < ScratchCoverModel::ERASED_BELOW ? 1 : 0;
  return erased;
}

TEST(ScratchCoverModel, ATapErasesAboutTheBrushArea) {
  ScratchCoverModel model(550, 600, 30.0f, 8.0f);
  model.beginStroke(275, 300);
  // Pixels count as erased inside roughly the middle of the soft rim.
  const double expected = M_PI * 26.0 * 26.0;
  EXPECT_NEAR(static_cast<double>(model.erasedPixels()), expected, expected * 0.08);
  EXPECT_EQ(model.erasedPixels(), recount(model));
  EXPECT_EQ(model.coverage(275, 300), 0);
  EXPECT_EQ(model.coverage(275 + 31, 300), 255);
  EXPECT_GT(model.coverage(275 + 28, 300), 0);  // the rim fades rather than cutting hard
}

TEST(ScratchCoverModel, AFastHorizontalSwipeLeavesNoGaps) {
  ScratchCoverModel model(550, 600, 20.0f, 4.0f);
  model.beginStroke(50, 300);
  model.moveStroke(500, 300);  // one pointer report for the whole swipe
  for (int32_t x = 50; x < 500; ++x) {
    for (int32_t y = 285; y <= 315; ++y) ASSERT_EQ(model.coverage(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(model.erasedPixels(), recount(model));
}

TEST(ScratchCoverModel, ANewStrokeAfterAReleaseDoesNotJoinTheOldOne) {
  ScratchCoverModel model(550, 600, 20.0f, 4.0f);
  model.beginStroke(100, 100);
  model.endStroke();
  model.moveStroke(400, 500);  // the next touch lands elsewhere
  EXPECT_EQ(model.coverage(250, 300), 255);
  EXPECT_EQ(model.coverage(100, 100), 0);
  EXPECT_EQ(model.coverage(400, 500), 0);
}

TEST(ScratchCoverModel, IncrementalCountMatchesARecountAfterManyStrokes) {
  ScratchCoverModel model(550, 600, 35.0f, 10.0f);
  std::mt19937 random(11);
  std::uniform_real_distribution<float> x(-100, 650), y(-100, 700);
  for (int stroke = 0; stroke < 40; ++stroke) {
    model.beginStroke(x(random), y(random));
    for (int step = 0; step < 10; ++step) model.moveStroke(x(random), y(random));
    model.endStroke();
    ASSERT_EQ(model.erasedPixels(), recount(model));
  }
  EXPECT_GT(model.erasedFraction(), 0.5f);
  EXPECT_LE(model.erasedFraction(), 1.0f);
}

TEST(ScratchCoverModel, ScratchingTheSamePlaceAgainAddsNothing) {
  ScratchCoverModel model(550, 600, 25.0f, 6.0f);
  model.beginStroke(200, 200);
  model.moveStroke(300, 220);
  const int64_t once = model.erasedPixels();
  model.endStroke();
  model.beginStroke(200, 200);
  model.moveStroke(300, 220);
  EXPECT_EQ(model.erasedPixels(), once);
}

TEST(ScratchCoverModel, DirtyRectCoversEveryChangedPixel) {
  ScratchCoverModel model(550, 600, 20.0f, 5.0f);
  model.takeDirty();
  const std::vector<uint8_t> before = model.mask();
  model.beginStroke(100, 400);
  model.moveStroke(160, 350);
  const auto dirty = model.takeDirty();
  ASSERT_FALSE(dirty.empty());
  for (int32_t y = 0; y < 600; ++y) {
    for (int32_t x = 0; x < 550; ++x) {
      if (model.coverage(x, y) != before[y * 550 + x]) {
        ASSERT_TRUE(x >= dirty.x0 && x < dirty.x1 && y >= dirty.y0 && y < dirty.y1) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(model.takeDirty().empty());
}

TEST(ScratchCoverModel, PositionsFarOffTheCardAreHarmless) {
  ScratchCoverModel model(550, 600, 20.0f, 5.0f);
  model.beginStroke(-1e9f, 1e9f);
  model.moveStroke(NAN, 3);
  model.moveStroke(1e30f, -1e30f);
  model.endStroke();
  EXPECT_EQ(model.erasedPixels(), recount(model));
}

}  // namespace
}  // namespace peelora
