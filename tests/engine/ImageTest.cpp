/*
 * Checks pixel storage, bilinear resizing and sprite rectangles against values worked out by hand
 * or by a second implementation. Most resize tests build a small grey source through grey(), scale
 * it and compare pixel by pixel. The large one compares with reference(), which works in floating
 * point straight from the formula. Expected values rest on pixel centres: target column x samples
 * the source at (x + 0.5) * sourceWidth / targetWidth - 0.5, clamped to the image.
 */
#include "EngineFixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "engine/Image.hpp"
#include "engine/ImageScaler.hpp"
#include "engine/Sprite.hpp"

namespace peelora::test {
namespace {

// Makes an opaque image whose r, g and b are equal, so a test needs to check only one channel. The
// pattern is a plain function pointer, so the lambdas passed in cannot capture anything.
std::shared_ptr<Image> grey(int w, int h, uint8_t (*value)(int x, int y)) {
  auto image = std::make_shared<Image>(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t v = value(x, y);
      image->setPixel(x, y, Color{v, v, v, 255});
    }
  }
  return image;
}

TEST(ImagePixels, ReadWriteCopyAndVersion) {
  Image image(3, 2);
  EXPECT_EQ(image.getPixel(0, 0), Color::clear());
  image.setPixel(2, 1, Color{1, 2, 3, 4});
  EXPECT_EQ(image.getPixel(2, 1), (Color{1, 2, 3, 4}));
  // The index is (1 * 3 + 2) * 4 + 2 = 22: pixel 5 of a three-wide image, four bytes each, third
  // byte, which is blue.
  EXPECT_EQ(image.data()[(1 * 3 + 2) * 4 + 2], 3) << "row-major, row 0 at the top";
  // Columns 3 and -1 lie just outside a width of 3. Writes there are dropped, and a read there
  // gives the clear colour instead of failing.
  image.setPixel(3, 0, Color::white());
  image.setPixel(-1, 0, Color::white());
  EXPECT_EQ(image.getPixel(3, 0), Color::clear());
  const uint64_t before = image.version();
  image.markChanged();
  EXPECT_GT(image.version(), before);
  auto copy = image.copy();
  copy->setPixel(2, 1, Color::black());
  EXPECT_EQ(image.getPixel(2, 1), (Color{1, 2, 3, 4})) << "a copy owns its pixels";
  EXPECT_THROW(Image(-1, 5), std::invalid_argument);
}

TEST(BilinearRescale, DoublingAGradientInterpolatesBetweenNeighbours) {
  // Columns 0, 100, 200 -> six columns sampled at -0.25, 0.25, 0.75, 1.25, 1.75, 2.25.
  auto source = grey(3, 1, [](int x, int) { return static_cast<uint8_t>(x * 100); });
  auto scaled = ImageScaler::bilinear(*source, 6, 2);
  // Target column 1 samples (1 + 0.5) * 3 / 6 - 0.5 = 0.25, a quarter of the way from 0 to 100,
  // hence 25. The outermost positions, -0.25 and 2.25, clamp to the end columns and give 0 and
  // 200. The single source row clamps the same way, so both target rows are alike.
  const uint8_t expected[] = {0, 25, 75, 125, 175, 200};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_NEAR(scaled->getPixel(x, y).r, expected[x], 1) << x << "," << y;
      EXPECT_EQ(scaled->getPixel(x, y).a, 255);
    }
  }
}

TEST(BilinearRescale, KeepsUniformImagesAndTheSameSizeExactly) {
  // Blending equal values must return the same value, so this comparison has no tolerance: weights
  // that did not add up to one would show as 76 or 78.
  auto flat = grey(7, 5, [](int, int) { return uint8_t{77}; });
  auto down = ImageScaler::bilinear(*flat, 3, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(down->getPixel(x, y), (Color{77, 77, 77, 255}));
    }
  }
  // At an unchanged size the sample position is (x + 0.5) * 4 / 4 - 0.5 = x, exactly on a source
  // pixel, so nothing may be blended in. The largest value, 3 * 40 + 2 * 9 = 138, fits a byte.
  auto pattern = grey(4, 3, [](int x, int y) { return static_cast<uint8_t>(x * 40 + y * 9); });
  auto same = ImageScaler::bilinear(*pattern, 4, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(same->getPixel(x, y), pattern->getPixel(x, y));
    }
  }
}

TEST(BilinearRescale, HalvingAveragesPairs) {
  auto source = grey(4, 2, [](int x, int y) { return static_cast<uint8_t>(y == 0 ? x * 60 : 0); });
  auto half = ImageScaler::bilinear(*source, 2, 1);
  // Target pixel 0 samples at 0.5 in both directions, midway between four source pixels: (0 + 60 +
  // 0 + 0) / 4 = 15. Pixel 1 gives (120 + 180 + 0 + 0) / 4 = 75.
  EXPECT_NEAR(half->getPixel(0, 0).r, (0 + 60 + 0 + 0) / 4, 1);
  EXPECT_NEAR(half->getPixel(1, 0).r, (120 + 180) / 4, 1);
  EXPECT_THROW(ImageScaler::bilinear(*source, 0, 5), std::invalid_argument);
}

// Straight from the definition, in floating point.
Color reference(const Image& source, int tw, int th, int x, int y) {
  // Limits a sample position to the range from the first to the last pixel centre, which repeats
  // the border pixels outwards.
  auto clampTo = [](double v, int size) { return std::clamp(v, 0.0, static_cast<double>(size - 1)); };
  const double sx = clampTo((x + 0.5) * source.width() / tw - 0.5, source.width());
  const double sy = clampTo((y + 0.5) * source.height() / th - 0.5, source.height());
  // Truncation equals rounding down here, because the clamp has already removed negative
  // positions.
  const int x0 = static_cast<int>(sx);
  const int y0 = static_cast<int>(sy);
  const int x1 = std::min(x0 + 1, source.width() - 1);
  const int y1 = std::min(y0 + 1, source.height() - 1);
  const double fx = sx - x0;
  const double fy = sy - y0;
  // A pointer to member lets one blend serve all four channels. The weights add up to one, so the
  // rounded result stays within 0 to 255.
  auto channel = [&](uint8_t Color::*c) {
    const double top = source.getPixel(x0, y0).*c * (1 - fx) + source.getPixel(x1, y0).*c * fx;
    const double bottom = source.getPixel(x0, y1).*c * (1 - fx) + source.getPixel(x1, y1).*c * fx;
    return static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
  };
  return Color{channel(&Color::r), channel(&Color::g), channel(&Color::b), channel(&Color::a)};
}

TEST(BilinearRescale, ALargePictureMatchesTheDefinitionInEveryBandOfRows) {
  Image source(733, 811);
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      // The casts wrap at 256, so red falls from 252 at x = 36 to 3 at x = 37. These jumps make a
      // sample taken from a wrong column or row show up clearly. Alpha varies too, between 56 and
      // 255.
      source.setPixel(x, y, Color{static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 3),
                                  static_cast<uint8_t>((x * y) % 251), static_cast<uint8_t>(255 - x % 200)});
    }
  }
  auto scaled = ImageScaler::bilinear(source, 550, 600);
  int worst = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 550; ++x) {
      const Color got = scaled->getPixel(x, y);
      const Color want = reference(source, 550, 600, x, y);
      // The byte channels are promoted to int before subtracting, so a negative difference does
      // not wrap.
      worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b),
                        std::abs(got.a - want.a)});
    }
  }
  EXPECT_LE(worst, 2);
}

TEST(BilinearRescale, AWindowEqualsResizingThenCutting) {
  auto source = grey(9, 7, [](int x, int y) { return static_cast<uint8_t>(x * 25 + y * 3); });
  auto whole = ImageScaler::bilinear(*source, 20, 15);
  Image window(6, 4);
  // The window is the 6 by 4 part of the 20 by 15 result that starts at column 11, row 9. Equality
  // is exact, so the window must sample at the positions of the whole picture and not at positions
  // of its own.
  ImageScaler::bilinearWindow(*source, 20, 15, 11, 9, window);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(window.getPixel(x, y), whole->getPixel(x + 11, y + 9)) << x << "," << y;
    }
  }
  // Column 15 plus a width of 6 reaches 21, one past the target width of 20.
  EXPECT_THROW(ImageScaler::bilinearWindow(*source, 20, 15, 15, 0, window), std::invalid_argument);
}

TEST(SpriteRect, CountsYFromTheLowerLeftCorner) {
  auto texture = std::make_shared<Image>(700, 800);
  auto sprite = Sprite::create(texture, Rect{75, 100, 550, 600}, {0.5f, 0.5f}, 100.0f);
  // The rectangle is flipped as imageHeight - y - height. Here 800 - 100 - 600 = 100, so the input
  // comes back unchanged, and only the next sprite, with 800 - 0 - 600 = 200, shows the flip.
  EXPECT_EQ(sprite->sourceRect(), (Rect{75, 100, 550, 600}));
  auto low = Sprite::create(texture, Rect{0, 0, 550, 600});
  EXPECT_EQ(low->sourceRect(), (Rect{0, 200, 550, 600})) << "the bottom rows of the image";
  EXPECT_EQ(low->sizeInUnits(), (Vec2{5.5f, 6.0f}));
  // 200 + 550 = 750 runs past the texture width of 700.
  EXPECT_THROW(Sprite::create(texture, Rect{200, 0, 550, 600}), std::invalid_argument);
  EXPECT_THROW(Sprite::create(texture, Rect{0, 0, 10, 10}, {0.5f, 0.5f}, 0.0f), std::invalid_argument);
  EXPECT_THROW(Sprite::create(nullptr, Rect{0, 0, 1, 1}), std::invalid_argument);
}

}  // namespace
}  // namespace peelora::test
