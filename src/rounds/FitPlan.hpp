#pragma once

#include <cstdint>

namespace peelora {

// Where a downloaded picture of W x H pixels goes on the 550 x 600 card: the size the picture is
// resized to, and the lower-left corner of the 550 x 600 rectangle cut out of the resized picture
// (texture coordinates, y counted from the bottom row).
struct FitPlan {
  int32_t resizedWidth = 0;
  int32_t resizedHeight = 0;
  int32_t cutX = 0;
  int32_t cutY = 0;

  // The whole picture stretched to the card, whatever its aspect ratio.
  static FitPlan scaling();
  // A short side stretched to the card's size, then the card's size cut from the centre.
  static FitPlan trimming(int32_t orginalWidth, int32_t orginalHeight);

  // The cut's first row counted from the top, as rows are stored in memory.
  int32_t cutTopRow() const;

  bool operator==(const FitPlan&) const = default;
};

}  // namespace peelora
