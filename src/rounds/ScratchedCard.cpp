/*
 * Holds shared references to the picture and cover in statics until replaced or cleared.
 */
#include "rounds/ScratchedCard.hpp"

namespace peelora {

void ScratchedCard::keep(std::shared_ptr<Sprite> picture, std::shared_ptr<Image> cover) {
  picture_ = std::move(picture);
  cover_ = std::move(cover);
}

void ScratchedCard::clear() {
  picture_.reset();
  cover_.reset();
}

}  // namespace peelora
