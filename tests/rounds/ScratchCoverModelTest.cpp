/*
 * Brushes strokes over a scratch cover, whose mask holds 255 for untouched cover and 0 for fully
 * erased, and reads back single pixels, the erased count and the dirty rectangle. The running
 * count is compared with a fresh count over the mask, so a pixel missed or counted twice shows up.
 * The last test sends the same random strokes through the model and a slow per-pixel brush and
 * compares the two masks byte for byte. That brush repeats the model's float arithmetic, so a
 * change to the fade or the distance formula has to be made in both.
 */
#include "rounds/ScratchCoverModel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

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
  // The fully cleared disc has radius 30 - 8 = 22, so 26 lies halfway through the rim. That gives
  // about 2124 pixels, and the 8% tolerance allows about 170 either way.
  EXPECT_NEAR(static_cast<double>(model.erasedPixels()), expected, expected * 0.08);
  EXPECT_EQ(model.erasedPixels(), recount(model));
  EXPECT_EQ(model.coverage(275, 300), 0);
  // Distances run to pixel centres: this pixel's centre is about 31.5 away, beyond the radius of
  // 30, while the one 28 to the right is about 28.5 away, inside the rim from 22 to 30.
  EXPECT_EQ(model.coverage(275 + 31, 300), 255);
  EXPECT_GT(model.coverage(275 + 28, 300), 0);  // the rim fades rather than cutting hard
}

TEST(ScratchCoverModel, AFastHorizontalSwipeLeavesNoGaps) {
  ScratchCoverModel model(550, 600, 20.0f, 4.0f);
  model.beginStroke(50, 300);
  model.moveStroke(500, 300);  // one pointer report for the whole swipe
  for (int32_t x = 50; x < 500; ++x) {
    // The fully cleared half-width is 20 - 4 = 16, and the outermost rows here have their centres
    // at most 15.5 from y = 300, so no rim value can appear.
    for (int32_t y = 285; y <= 315; ++y) ASSERT_EQ(model.coverage(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(model.erasedPixels(), recount(model));
}

TEST(ScratchCoverModel, ANewStrokeAfterAReleaseDoesNotJoinTheOldOne) {
  ScratchCoverModel model(550, 600, 20.0f, 4.0f);
  model.beginStroke(100, 100);
  model.endStroke();
  model.moveStroke(400, 500);  // the next touch lands elsewhere
  // This is the midpoint between (100, 100) and (400, 500), so a stroke wrongly joined across the
  // release would have erased it.
  EXPECT_EQ(model.coverage(250, 300), 255);
  EXPECT_EQ(model.coverage(100, 100), 0);
  EXPECT_EQ(model.coverage(400, 500), 0);
}

TEST(ScratchCoverModel, IncrementalCountMatchesARecountAfterManyStrokes) {
  ScratchCoverModel model(550, 600, 35.0f, 10.0f);
  std::mt19937 random(11);
  // The ranges reach 100 pixels beyond the card on each side, so strokes also start, end and cross
  // outside the mask, where clipping could upset the count.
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
  // Empties whatever the new model already reports as dirty, so that the next rectangle describes
  // this stroke alone.
  model.takeDirty();
  const std::vector<uint8_t> before = model.mask();
  model.beginStroke(100, 400);
  model.moveStroke(160, 350);
  const auto dirty = model.takeDirty();
  ASSERT_FALSE(dirty.empty());
  for (int32_t y = 0; y < 600; ++y) {
    for (int32_t x = 0; x < 550; ++x) {
      if (model.coverage(x, y) != before[y * 550 + x]) {
        // The rectangle is half-open: x1 and y1 lie one past the last changed column and row.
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
  // The square of 1e30 does not fit a float and becomes infinity, so this move tests lengths that
  // overflow as well as places off the card.
  model.moveStroke(1e30f, -1e30f);
  model.endStroke();
  EXPECT_EQ(model.erasedPixels(), recount(model));
}

// The brush worked out pixel by pixel over the whole card, in the model's own arithmetic: the
// distance to the segment (to an end's centre beyond it), and a smoothstep over the rim looked up
// by squared distance, four steps a square pixel. The model's spans, inner runs and counting must
// leave exactly this.
class ReferenceBrush {
 public:
  ReferenceBrush(int32_t width, int32_t height, float radius, float softEdge)
      : width_(width), height_(height), radius_(radius), mask_(static_cast<size_t>(width) * height, 255) {
    const float inner = std::clamp(radius - softEdge, 0.0f, radius);
    const float rim = radius - inner;
    // One entry per quarter of a square pixel up to the squared radius, plus one for the end:
    // radius 12.5 gives 625 + 1 = 626 entries.
    fade_.resize(static_cast<size_t>(radius * radius * 4.0f) + 1);
    for (size_t i = 0; i < fade_.size(); ++i) {
      const float d = std::sqrt(static_cast<float>(i) / 4.0f);
      float f = rim > 0.0f ? std::clamp((d - inner) / rim, 0.0f, 1.0f) : 0.0f;
      f = f * f * (3.0f - 2.0f * f);
      // The cap at 254 keeps a touched pixel distinct from an untouched 255. With radius 30 and
      // edge 6, d = 27 gives f = 0.5, which the smoothstep leaves at 0.5, so the entry is 127.
      fade_[i] = static_cast<uint8_t>(std::min(f * 255.0f, 254.0f));
    }
  }

  void sweep(float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float lengthSquared = dx * dx + dy * dy;
    // A tap has no length, so this becomes 0, t is then 0 for each pixel, and the end branch below
    // draws a plain disc instead of dividing by zero.
    const float perLengthSquared = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
    const float perLength = std::sqrt(perLengthSquared);
    const float nx = -dy * perLength, ny = dx * perLength;
    for (int32_t y = 0; y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        const float t = ((px - ax) * dx + (py - ay) * dy) * perLengthSquared;
        float d2 = 0.0f;
        if (t <= 0.0f || t >= 1.0f) {
          const float ex = px - (t <= 0.0f ? ax : bx), ey = py - (t <= 0.0f ? ay : by);
          d2 = ex * ex + ey * ey;
        } else {
          // Between the ends the distance is the offset projected on the unit normal, which needs
          // no square root per pixel.
          const float e = (px - ax) * nx + (py - ay) * ny;
          d2 = e * e;
        }
        if (d2 >= radius_ * radius_) continue;
        uint8_t& pixel = mask_[static_cast<size_t>(y) * width_ + x];
        // Taking the minimum means that overlapping strokes never put cover back, and their rims
        // do not add up.
        pixel = std::min(pixel, fade_[std::min(static_cast<size_t>(d2 * 4.0f), fade_.size() - 1)]);
      }
    }
  }

  const std::vector<uint8_t>& mask() const { return mask_; }

 private:
  int32_t width_, height_;
  float radius_;
  std::vector<uint8_t> mask_;
  std::vector<uint8_t> fade_;
};

// Strokes in every direction, crossing one another and the card's edges, with brushes whose rim is
// all of them, some of them or none of them.
TEST(ScratchCoverModel, TheBrushLeavesExactlyWhatAPixelByPixelReferenceLeaves) {
  struct Case {
    float radius, softEdge;
    unsigned seed;
  };
  for (const Case c : {Case{38.0f, 10.0f, 1}, Case{20.0f, 20.0f, 2}, Case{12.5f, 0.0f, 3}, Case{30.0f, 6.0f, 4}}) {
    SCOPED_TRACE(c.seed);
    ScratchCoverModel model(300, 200, c.radius, c.softEdge);
    ReferenceBrush reference(300, 200, c.radius, c.softEdge);
    std::mt19937 random(c.seed);
    std::uniform_real_distribution<float> x(-40, 340), y(-40, 240);
    float lastX = x(random), lastY = y(random);
    model.beginStroke(lastX, lastY);
    // A sweep of no length stands for the dab that beginStroke leaves.
    reference.sweep(lastX, lastY, lastX, lastY);
    for (int step = 0; step < 12; ++step) {
      // Every fourth step keeps a row or a column, the card's edge directions.
      const float nextX = step % 4 == 1 ? lastX : x(random);
      // Steps 1, 5 and 9 are vertical and steps 3, 7 and 11 horizontal.
      const float nextY = step % 4 == 3 ? lastY : y(random);
      model.moveStroke(nextX, nextY);
      reference.sweep(lastX, lastY, nextX, nextY);
      lastX = nextX;
      lastY = nextY;
    }
    const std::vector<uint8_t>& got = model.mask();
    const std::vector<uint8_t>& expected = reference.mask();
    int64_t differing = 0;
    for (size_t i = 0; i < got.size(); ++i) differing += got[i] != expected[i] ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(model.erasedPixels(), recount(model));
    // Guards against a pass in which both masks agree only because hardly anything was brushed.
    EXPECT_GT(model.erasedFraction(), 0.2f);
  }
}

}  // namespace
}  // namespace peelora
