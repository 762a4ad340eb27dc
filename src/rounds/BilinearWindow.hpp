#pragma once

#include <cstdint>

namespace peelora {

// Bilinear resampling of RGBA8 pixels, computing only a window of the resized picture: the same
// pixels that resizing the whole picture and then cutting the window out would give, without
// making the full-size copy. Rows are stored top first.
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

  // Where resized pixel `index` samples the source along one axis: pixel centres are aligned,
  // positions outside the source are clamped to its edge.
  struct Tap {
    int32_t first;
    int32_t second;
    float weight;  // share of `second`
  };
  static Tap tapFor(int32_t index, int32_t sourceLength, int32_t resizedLength);
};

}  // namespace peelora
