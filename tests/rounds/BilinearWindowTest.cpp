/*
 * Checks BilinearWindow::resample() byte for byte against the slower route of resizing the whole
 * picture with ImageScaler and cutting the window out of it, and checks what it writes for an
 * empty source.
 */
#include "rounds/BilinearWindow.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/Image.hpp"
#include "engine/ImageScaler.hpp"

namespace peelora {
namespace {

// A fixed seed gives the same bytes on every run, so a failing row can be reproduced.
Image noise(int32_t width, int32_t height, unsigned seed) {
  std::mt19937 random(seed);
  Image image(width, height);
  for (size_t i = 0; i < image.byteSize(); ++i) image.data()[i] = static_cast<uint8_t>(random());
  return image;
}

// The source is sw x sh, resized to rw x rh; the window of ow x oh starts at (wx, wy). It must
// fit, wx + ow <= rw and wy + oh <= rh, or the comparison reads outside the full picture.
struct WindowCase {
  int32_t sw, sh, rw, rh, wx, wy, ow, oh;
};

TEST(BilinearWindow, GivesThePixelsOfResizingACopyWithTheEngineScalerThenCutting) {
  const WindowCase cases[] = {
      {40, 30, 55, 60, 0, 0, 55, 60},       // enlarged both ways
      {100, 100, 55, 60, 0, 0, 55, 60},     // shrunk both ways
      {50, 80, 55, 80, 0, 10, 55, 60},      // one side stretched, cut from the other
      {80, 50, 80, 60, 12, 0, 55, 60},      // the other way round
      {101, 61, 101, 61, 22, 1, 55, 60},    // kept size: a plain cut
      {4000, 3000, 550, 600, 0, 0, 550, 600},  // large enough to be split over threads
  };
  for (const auto& c : cases) {
    const Image source = noise(c.sw, c.sh, 7);
    const auto full = ImageScaler::bilinear(source, c.rw, c.rh);
    Image window(c.ow, c.oh);
    BilinearWindow::resample({source.data(), c.sw, c.sh}, c.rw, c.rh, c.wx, c.wy, window.data(), c.ow, c.oh);
    for (int32_t y = 0; y < c.oh; ++y) {
      // Rows are compared one at a time because the two pictures differ in width. In the fourth
      // case row 0 of the window starts 12 * 4 = 48 bytes into the full picture.
      ASSERT_EQ(0, std::memcmp(window.data() + static_cast<size_t>(y) * c.ow * 4,
                               full->data() + (static_cast<size_t>(y + c.wy) * c.rw + c.wx) * 4, c.ow * 4))
          << c.sw << "x" << c.sh << " -> " << c.rw << "x" << c.rh << ", row " << y;
    }
  }
}

TEST(BilinearWindow, EmptySourceGivesTransparentPixels) {
  // Filled with 9 beforehand, so the zeros must have been written by resample().
  std::vector<uint8_t> window(4 * 4 * 4, 9);
  BilinearWindow::resample({nullptr, 0, 0}, 4, 4, 0, 0, window.data(), 4, 4);
  for (uint8_t v : window) EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace peelora
