/*
 * Simulates drags and flings on a scroll position, frame by frame at 60 fps, with no widgets
 * involved. A drag is beginDrag(), some dragBy() calls with their times, then endDrag(). After
 * that only advance() moves the content. The valid range runs from 0 to the maximum offset, and
 * whatever lies outside it has to spring back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ScrollMotion.hpp"

namespace peelora {
namespace {

constexpr float DT = 1.0f / 60.0f;

// A finger that moves the content by `pixels` over `frames` frames at 60 fps, then lifts.
double dragFor(ScrollMotion& motion, double start, float pixels, int frames) {
  motion.beginDrag(start);
  double t = start;
  for (int i = 0; i < frames; ++i) {
    // The clock moves before each dragBy(), so every movement has a full frame of time behind it.
    // 200 pixels in 12 frames is then 200 / 0.2 = 1000 pixels a second.
    t += DT;
    motion.dragBy(pixels / static_cast<float>(frames), t);
  }
  motion.endDrag(t);
  return t;
}

TEST(ScrollMotion, AReleaseKeepsTheFingersSpeedThenFrictionStopsIt) {
  ScrollMotion motion;
  // Far beyond the expected stop at about 200 + 455 = 655, so the end of the range cannot
  // influence the friction being measured.
  motion.setMaxOffset(10000);
  dragFor(motion, 0, 200, 12);  // 1000 pixels a second
  EXPECT_NEAR(motion.velocity(), 1000.0f, 60.0f);
  float last = motion.offset();
  // Larger than any real step, so the first comparison in the loop passes.
  float lastStep = 1e9f;
  while (motion.isMoving()) {
    motion.advance(DT);
    const float stepLength = motion.offset() - last;
    EXPECT_LE(stepLength, lastStep + 1e-3f);
    lastStep = stepLength;
    last = motion.offset();
  }
  // About speed / friction further: 1000 / 2.2.
  EXPECT_NEAR(motion.offset(), 200.0f + 1000.0f / ScrollMotion::FRICTION, 40.0f);
}

TEST(ScrollMotion, DraggingPastAnEndGivesLessThanTheFingerAndNeverMoreThanTheMaximum) {
  const struct {
    float pull;
  } table[] = {{-50}, {-400}, {-5000}, {50}, {400}, {5000}};
  for (const auto& row : table) {
    ScrollMotion motion;
    motion.setMaxOffset(1000);
    motion.jumpTo(row.pull < 0 ? 0 : 1000);
    motion.beginDrag(0);
    motion.dragBy(row.pull, 0.5);
    // Measures the overshoot as a positive number at either end: below 0 for negative pulls, above
    // 1000 for positive ones.
    const float past = row.pull < 0 ? -motion.offset() : motion.offset() - 1000;
    EXPECT_GT(past, 0) << row.pull;
    EXPECT_LT(past, std::fabs(row.pull)) << row.pull;
    EXPECT_LT(past, ScrollMotion::MAX_GIVE) << row.pull;
    motion.endDrag(5.0);
    for (int i = 0; i < 120; ++i) motion.advance(DT);
    // EXPECT_FLOAT_EQ allows only a few rounding steps, so within these two seconds the spring
    // must land on the end and not just come near it.
    EXPECT_FLOAT_EQ(motion.offset(), row.pull < 0 ? 0 : 1000) << row.pull << ": springs back";
  }
}

TEST(ScrollMotion, AFlingIntoAnEndGoesALittlePastAndComesToRestThere) {
  ScrollMotion motion;
  motion.setMaxOffset(300);
  // 250 pixels in 3 frames is 5000 a second, released 50 short of the end. Friction alone would
  // let it run over 2000 further, so it is sure to hit the end.
  dragFor(motion, 0, 250, 3);
  float farthest = 0;
  for (int i = 0; i < 300; ++i) {
    motion.advance(DT);
    farthest = std::max(farthest, motion.offset());
  }
  EXPECT_GT(farthest, 300.0f);
  EXPECT_LE(farthest, 300.0f + ScrollMotion::MAX_GIVE);
  EXPECT_FLOAT_EQ(motion.offset(), 300.0f);
  EXPECT_FALSE(motion.isMoving());
}

TEST(ScrollMotion, ShrinkingContentSpringsBackIntoTheNewRange) {
  ScrollMotion motion;
  motion.setMaxOffset(1000);
  motion.jumpTo(900);
  motion.setMaxOffset(500);
  // The offset is now 400 past the new end. It is not cut back at once: the content counts as
  // moving and returns over the following frames.
  EXPECT_TRUE(motion.isMoving());
  for (int i = 0; i < 120; ++i) motion.advance(DT);
  EXPECT_FLOAT_EQ(motion.offset(), 500.0f);
}

}  // namespace
}  // namespace peelora
