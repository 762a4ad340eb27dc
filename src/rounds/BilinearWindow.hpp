#pragma once

#include <cstdint>
#include <vector>

namespace peelora {

// Bilinear resampling of RGBA8 pixels, computing only a window of the resized picture: the very
// pixels that the engine's ImageScaler gives when the whole picture is resized and the window
// then cut out of it (same sampling points, same 1/256 weights, same rounding), without making
// the full-size copy. Rows are stored top first.
class BilinearWindow {
 public:
  struct Source {
    const uint8_t* pixels;
    int32_t width;
    int32_t height;
  };

  // Fills `out` (outWidth x outHeight, 4 bytes a pixel) with the window whose top-left pixel is
  // (windowX, windowY) of `source` resized to resizedWidth x resizedHeight.
  static void resample(const Source& source, int32_t resizedWidth, int32_t resizedHeight, int32_t windowX,
                       int32_t windowY, uint8_t* out, int32_t outWidth, int32_t outHeight);

  // Where resized pixel `index` samples the source along one axis: pixel centres aligned,
  // positions past the edge clamped to it; `weight` is the share of `second` in 1/256ths.
  struct Tap {
    uint32_t first;
    uint32_t second;
    uint32_t weight;
  };
  static Tap tapFor(int32_t index, int32_t sourceLength, int32_t resizedLength);
};

}  // namespace peelora
