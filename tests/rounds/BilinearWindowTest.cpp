#include "rounds/BilinearWindow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace peelora {
namespace {

std::vector<uint8_t> noise(int32_t width, int32_t height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (auto& p : pixels) p = static_cast<uint8_t>(random());
  return pixels;
}

// Written out longhand, straight from the definition: centre-aligned positions clamped to the edge,
// interpolation between the four nearest pixels.
std::vector<uint8_t> referenceResize(const std::vector<uint8_t>& src, int32_t sw, int32_t sh, int32_t rw, int32_t rh) {
  std::vector<uint8_t> out(static_cast<size_t>(rw) * rh * 4);
  for (int32_t y = 0; y < rh; ++y) {
    for (int32_t x = 0; x < rw; ++x) {
      double fx = sw == rw ? x : std::clamp((x + 0.5) * sw / rw - 0.5, 0.0, sw - 1.0);
      double fy = sh == rh ? y : std::clamp((y + 0.5) * sh / rh - 0.5, 0.0, sh - 1.0);
      int32_t x0 = static_cast<int32_t>(fx), y0 = static_cast<int32_t>(fy);
      int32_t x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
      double ax = fx - x0, ay = fy - y0;
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int32_t px, int32_t py) { return src[(static_cast<size_t>(py) * sw + px) * 4 + c]; };
        double v = (at(x0, y0) * (1 - ax) + at(x1, y0) * ax) * (1 - ay) + (at(x0, y1) * (1 - ax) + at(x1, y1) * ax) * ay;
        out[(static_cast<size_t>(y) * rw + x) * 4 + c] = static_cast<uint8_t>(std::lround(v));
      }
    }
  }
  return out;
}

struct WindowCase {
  int32_t sw, sh, rw, rh, wx, wy, ow, oh;
};

TEST(BilinearWindow, WindowMatchesResizingTheWholePictureThenCutting) {
  const WindowCase cases[] = {
      {40, 30, 55, 60, 0, 0, 55, 60},     // enlarged both ways
      {100, 100, 55, 60, 0, 0, 55, 60},   // shrunk both ways
      {50, 80, 55, 80, 0, 10, 55, 60},    // one side stretched, cut from the other
      {80, 50, 80, 60, 12, 0, 55, 60},    // the other way round
      {101, 61, 101, 61, 22, 1, 55, 60},  // kept size: a plain cut
  };
  for (const auto& c : cases) {
    const auto src = noise(c.sw, c.sh, 7);
    const auto full = referenceResize(src, c.sw, c.sh, c.rw, c.rh);
    std::vector<uint8_t> window(static_cast<size_t>(c.ow) * c.oh * 4);
    BilinearWindow::resample({src.data(), c.sw, c.sh}, c.rw, c.rh, c.wx, c.wy, window.data(), c.ow, c.oh);
    int worst = 0;
    for (int32_t y = 0; y < c.oh; ++y) {
      for (int32_t x = 0; x < c.ow; ++x) {
        for (int ch = 0; ch < 4; ++ch) {
          int a = window[(static_cast<size_t>(y) * c.ow + x) * 4 + ch];
          int b = full[(static_cast<size_t>(y + c.wy) * c.rw + x + c.wx) * 4 + ch];
          worst = std::max(worst, std::abs(a - b));
        }
      }
    }
    // Float against double arithmetic may differ by one step of rounding, never more.
    EXPECT_LE(worst, 1) << c.sw << "x" << c.sh << " -> " << c.rw << "x" << c.rh;
  }
}

TEST(BilinearWindow, KeptSizeIsAnExactCopy) {
  const auto src = noise(60, 70, 3);
  std::vector<uint8_t> window(55 * 60 * 4);
  BilinearWindow::resample({src.data(), 60, 70}, 60, 70, 2, 5, window.data(), 55, 60);
  for (int32_t y = 0; y < 60; ++y) {
    ASSERT_EQ(0, std::memcmp(&window[y * 55 * 4], &src[((y + 5) * 60 + 2) * 4], 55 * 4)) << y;
  }
}

TEST(BilinearWindow, EmptySourceGivesTransparentPixels) {
  std::vector<uint8_t> window(4 * 4 * 4, 9);
  BilinearWindow::resample({nullptr, 0, 0}, 4, 4, 0, 0, window.data(), 4, 4);
  for (uint8_t v : window) EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace peelora
