#pragma once

#include <memory>

#include "engine/Image.hpp"
#include "engine/SpriteRenderer.hpp"
#include "rounds/FitPlan.hpp"

namespace peelora {

// Turns a downloaded picture into the 550 x 600 picture of the card. The source is never changed:
// every call makes a new image. Where the picture must be resized, the card's pixels are sampled
// straight from the source, which gives the pixels of resizing a full copy and then cutting the
// card out of it, without the full-size copy.
class PictureFitting {
 public:
  static std::shared_ptr<Image> fitted(const Image& tex, const FitPlan& plan);
  static std::shared_ptr<Image> scaled(const Image& tex) { return fitted(tex, FitPlan::scaling()); }
  static std::shared_ptr<Image> trimmed(const Image& tex, int orginalWidth, int orginalHeight) {
    return fitted(tex, FitPlan::trimming(orginalWidth, orginalHeight));
  }

  // The shared implementation of the controllers' fitting operations: the fitted picture as a
  // 550 x 600 sprite, pivot at its centre, 100 pixels a unit, on the sprite renderer. The scaling
  // form does not use the two sizes.
  static void loadTextureIntoSpriteWithScaling(const Image& tex, SpriteRenderer& spriteRenderer, int orginalWidth,
                                               int orginalHeight);
  static void loadTextureIntoSpriteWithTrimming(const Image& tex, SpriteRenderer& spriteRenderer, int orginalWidth,
                                                int orginalHeight);
};

}  // namespace peelora
