#pragma once

#include <memory>

#include "engine/Image.hpp"

namespace peelora {

// Bilinear rescaling. Each target pixel samples the source at the matching point of pixel
// centres, (x + 0.5) * sourceWidth / targetWidth - 0.5 (and so for y), interpolating between the
// four nearest source pixels; samples past the edge take the edge pixel.
class ImageScaler {
 public:
  // Throws std::invalid_argument for a size below 1 x 1 (or above what Image allows).
  static std::shared_ptr<Image> bilinear(const Image& source, int width, int height);
  // Into an existing target, using the target's size.
  static void bilinearInto(const Image& source, Image& target);
  // Only a window of the resized picture: the target gets the pixels that resizing to
  // resizedWidth x resizedHeight and then cutting the target's size at (windowX, windowY), rows
  // from the top, would give, without making the full copy. Throws std::invalid_argument when
  // the window leaves the resized picture.
  static void bilinearWindow(const Image& source, int resizedWidth, int resizedHeight, int windowX, int windowY,
                             Image& target);
};

}  // namespace peelora
