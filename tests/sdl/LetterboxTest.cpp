/*
 * Checks how a 1080 x 1920 design canvas is fitted into an output of another size and how points
 * and rectangles are mapped between the two. The scale is the smaller of the two side ratios, and
 * the space left over is split evenly into bars. The viewport that results is the base for both
 * directions of mapping, which undo each other as long as the scale is not 0.
 */
#include "platform/sdl/Letterbox.hpp"

#include <gtest/gtest.h>

namespace peelora {
namespace {

// One output size in pixels with the scale and the viewport expected for it; the viewport is in
// output pixels too.
struct FitCase {
  const char* what;
  int outputWidth;
  int outputHeight;
  float scale;
  Letterbox::Rect viewport;
};

// For the 1920 x 1080 window the height decides: 1080 / 1920 = 0.5625, the width becomes 1080 *
// 0.5625 = 607.5, and each bar is (1920 - 607.5) / 2 = 656.25.
TEST(Letterbox, FitsThePortraitCanvasIntoAnyWindowWithCentredBars) {
  const FitCase cases[] = {
      {"same size", 1080, 1920, 1.0f, {0, 0, 1080, 1920}},
      {"half size", 540, 960, 0.5f, {0, 0, 540, 960}},
      {"high-DPI double", 2160, 3840, 2.0f, {0, 0, 2160, 3840}},
      {"wider window: bars left and right", 1920, 1920, 1.0f, {420, 0, 1080, 1920}},
      {"landscape window", 1920, 1080, 0.5625f, {656.25f, 0, 607.5f, 1080}},
      {"taller window: bars top and bottom", 1080, 2400, 1.0f, {0, 240, 1080, 1920}},
      {"tall phone", 720, 1600, 2.0f / 3.0f, {0, 160, 720, 1280}},
      {"minimised", 0, 0, 0.0f, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Letterbox box(1080, 1920, c.outputWidth, c.outputHeight);
    EXPECT_FLOAT_EQ(box.scale(), c.scale);
    EXPECT_FLOAT_EQ(box.viewport().x, c.viewport.x);
    EXPECT_FLOAT_EQ(box.viewport().y, c.viewport.y);
    EXPECT_FLOAT_EQ(box.viewport().w, c.viewport.w);
    EXPECT_FLOAT_EQ(box.viewport().h, c.viewport.h);
  }
}

// Points on the bars are mapped as well, to design points outside the canvas: 100 - 420 = -320.
// The right edge is exclusive, so 1499 gives 1079 and is on the canvas, while 1500 gives 1080 and
// is not.
TEST(Letterbox, MapsWindowPointsToDesignPointsAndBack) {
  const Letterbox box(1080, 1920, 1920, 1920);  // bars of 420 on both sides
  const struct {
    Letterbox::Point output;
    Letterbox::Point design;
    bool onCanvas;
  } cases[] = {
      {{420, 0}, {0, 0}, true},
      {{960, 960}, {540, 960}, true},
      {{1499, 1919}, {1079, 1919}, true},
      {{100, 500}, {-320, 500}, false},
      {{1500, 500}, {1080, 500}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.output.x << "," << c.output.y);
    const auto design = box.toDesign(c.output);
    EXPECT_FLOAT_EQ(design.x, c.design.x);
    EXPECT_FLOAT_EQ(design.y, c.design.y);
    EXPECT_EQ(box.onCanvas(c.output), c.onCanvas);
    const auto back = box.toOutput(design);
    EXPECT_FLOAT_EQ(back.x, c.output.x);
    EXPECT_FLOAT_EQ(back.y, c.output.y);
  }
}

TEST(Letterbox, ScalesDesignRectanglesIntoTheViewport) {
  // The scale is 720 / 1080 = 2/3, so the canvas is 1280 high and the bars are (1600 - 1280) / 2 =
  // 160. Sizes are only scaled; positions also move by the bar.
  const Letterbox box(1080, 1920, 720, 1600);
  const auto rect = box.toOutput(Letterbox::Rect{540, 960, 300, 150});
  EXPECT_FLOAT_EQ(rect.x, 360);
  EXPECT_FLOAT_EQ(rect.y, 160 + 640);
  EXPECT_FLOAT_EQ(rect.w, 200);
  EXPECT_FLOAT_EQ(rect.h, 100);
}

TEST(Letterbox, MinimisedWindowMapsEveryPointToTheOriginWithoutDividingByZero) {
  const Letterbox box(1080, 1920, 0, 0);
  const auto design = box.toDesign({10, 10});
  EXPECT_FLOAT_EQ(design.x, 0);
  EXPECT_FLOAT_EQ(design.y, 0);
  // The viewport is empty, so not even its own corner counts as on the canvas.
  EXPECT_FALSE(box.onCanvas({0, 0}));
}

}  // namespace
}  // namespace peelora
