/*
 * Checks how a picture of any size becomes the 550 x 600 card, either by scaling the whole picture
 * or by trimming it. Results are compared byte for byte with a reference built from FitPlan and
 * ImageScaler, or with the source itself where no resizing is due. Most sources come from
 * gradient, whose pixels reveal a shift of a single row or column; the distortion test paints its
 * own picture instead.
 */
#include "rounds/PictureFitting.hpp"

#include <gtest/gtest.h>

#include "engine/ImageScaler.hpp"

#include <cstring>
#include <vector>

namespace peelora {
namespace {

// Every pixel different, so a shifted cut or a changed source shows.
Image gradient(int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red and green hold the low eight bits of x and y, and blue holds the higher bits, x in its
      // low half and y in its high half. Columns 44 and 300 share red 44, but blue is 0 for the
      // first and 1 for the second.
      image.setPixel(x, y, Color{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x >> 8 | (y >> 8) << 4), 255});
    }
  }
  return image;
}

// One source size and the way to fit it: scaled whole when the flag is set, trimmed otherwise.
struct FittingCase {
  int width, height;
  bool scaled;
};

TEST(PictureFitting, TheSourceKeepsItsSizeAndPixels) {
  const FittingCase cases[] = {{1000, 1000, false}, {551, 601, false}, {500, 800, false}, {800, 500, false},
                               {400, 300, false},   {1001, 601, false}, {300, 900, true},  {1000, 1000, true}};
  for (const auto& c : cases) {
    const Image source = gradient(c.width, c.height);
    // The bytes are copied out before the fitting runs, since comparing the source with itself
    // afterwards would show nothing.
    const std::vector<uint8_t> before(source.data(), source.data() + source.byteSize());
    const auto card = c.scaled ? PictureFitting::scaled(source) : PictureFitting::trimmed(source, c.width, c.height);
    EXPECT_EQ(card->width(), 550);
    EXPECT_EQ(card->height(), 600);
    EXPECT_EQ(source.width(), c.width);
    EXPECT_EQ(source.height(), c.height);
    EXPECT_EQ(0, std::memcmp(before.data(), source.data(), before.size())) << c.width << " x " << c.height;
  }
}

// What the fitting is defined as: resize a full copy, then cut the card from it.
TEST(PictureFitting, GivesThePixelsOfCopyThenResizeThenCut) {
  const std::pair<int, int> sizes[] = {{1000, 1000}, {551, 601}, {500, 800}, {800, 500}, {400, 300}, {1001, 601}};
  for (const auto& [width, height] : sizes) {
    const Image source = gradient(width, height);
    // The reference takes its sizes and its cut from the same plan type, so this test guards the
    // pixel work and not the plan's arithmetic.
    const FitPlan plan = FitPlan::trimming(width, height);
    const auto copy = source.copy();
    const auto resized = ImageScaler::bilinear(*copy, plan.resizedWidth, plan.resizedHeight);
    const auto card = PictureFitting::trimmed(source, width, height);
    // Rows are compared one at a time because the resized picture can be wider than the card, so
    // its rows lie further apart in memory. A card row is 550 * 4 = 2200 bytes.
    for (int y = 0; y < 600; ++y) {
      ASSERT_EQ(0, std::memcmp(card->data() + static_cast<size_t>(y) * 550 * 4,
                               resized->data() + (static_cast<size_t>(y + plan.cutTopRow()) * plan.resizedWidth +
                                                  plan.cutX) * 4,
                               550 * 4))
          << width << " x " << height << ", row " << y;
    }
    const auto scaledCard = PictureFitting::scaled(source);
    // Scaling has no cut, so the reference is one resize straight to the card's size.
    const auto scaledReference = ImageScaler::bilinear(source, 550, 600);
    EXPECT_EQ(0, std::memcmp(scaledCard->data(), scaledReference->data(), scaledCard->byteSize()));
  }
}

TEST(PictureFitting, TrimmingALargePictureCutsItsCentre) {
  const Image source = gradient(1001, 601);
  const auto card = PictureFitting::trimmed(source, 1001, 601);
  // x from 225; the odd extra row is cut from the top, so the card starts at source row 1.
  for (int y : {0, 299, 599}) {
    for (int x : {0, 274, 549}) {
      // The card is 451 columns narrower than the source, so 225 go on the left and 226 on the
      // right; card column 549 is source column 774. Exact equality also shows that no resizing
      // took place.
      const Color expected = source.getPixel(x + 225, y + 1);
      const Color got = card->getPixel(x, y);
      EXPECT_EQ(got.r, expected.r);
      EXPECT_EQ(got.g, expected.g);
      EXPECT_EQ(got.b, expected.b);
    }
  }
}

// A resize to the same size must not blend neighbouring pixels, and a trim with nothing to cut
// must not shift them.
TEST(PictureFitting, ACardSizedPictureComesOutUnchangedBothWays) {
  const Image source = gradient(550, 600);
  for (const auto& card : {PictureFitting::scaled(source), PictureFitting::trimmed(source, 550, 600)}) {
    EXPECT_EQ(0, std::memcmp(card->data(), source.data(), source.byteSize()));
  }
}

TEST(PictureFitting, ScalingShowsTheWholePictureDistorted) {
  Image source(300, 900);
  source.fill(Color{0, 0, 255, 255});
  for (int x = 0; x < 300; ++x) {
    source.setPixel(x, 0, Color{255, 0, 0, 255});    // top row red
    source.setPixel(x, 899, Color{0, 255, 0, 255});  // bottom row green
  }
  const auto card = PictureFitting::scaled(source);
  // Shrinking 900 rows to 600 may blend an edge row with the blue beside it, so red and green need
  // only be clearly present. Row 300 comes from the middle of the source, far from both edges, and
  // must stay pure blue.
  EXPECT_GT(card->getPixel(275, 0).r, 100);
  EXPECT_GT(card->getPixel(275, 599).g, 100);
  EXPECT_EQ(card->getPixel(275, 300).b, 255);
}

}  // namespace
}  // namespace peelora
