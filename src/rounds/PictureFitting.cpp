/*
 * Resamples a picture into a new card-sized image as a fit plan says, and wraps it in a sprite.
 * Both loading forms differ only in the plan they use.
 */
#include "rounds/PictureFitting.hpp"

#include "engine/ImageScaler.hpp"
#include "engine/Sprite.hpp"
#include "rounds/CardSize.hpp"

namespace peelora {

// The plan gives the resized size and the corner of the cut, and only that window is sampled.
std::shared_ptr<Image> PictureFitting::fitted(const Image& tex, const FitPlan& plan) {
  auto card = std::make_shared<Image>(CARD_WIDTH, CARD_HEIGHT);
  // Plans always lie inside the resized picture, so the scaler's out-of-range error cannot occur.
  ImageScaler::bilinearWindow(tex, plan.resizedWidth, plan.resizedHeight, plan.cutX, plan.cutTopRow(), *card);
  return card;
}

void PictureFitting::loadTextureIntoSpriteWithScaling(const Image& tex, SpriteRenderer& spriteRenderer, int, int) {
  spriteRenderer.sprite = Sprite::whole(scaled(tex));
}

void PictureFitting::loadTextureIntoSpriteWithTrimming(const Image& tex, SpriteRenderer& spriteRenderer,
                                                       int orginalWidth, int orginalHeight) {
  // Trimming needs the original sizes to make its plan.
  spriteRenderer.sprite = Sprite::whole(trimmed(tex, orginalWidth, orginalHeight));
}

}  // namespace peelora
