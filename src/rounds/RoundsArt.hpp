#pragma once

#include <memory>

#include "engine/Image.hpp"
#include "engine/Sprite.hpp"

namespace peelora {

// The round scenes' pictures, painted in code once and shared by every scene that shows them.
class RoundsArt {
 public:
  // A purple-to-pink gradient with soft round confetti; small, the renderer stretches it.
  static std::shared_ptr<Image> backdrop();
  // A white five-pointed star with a soft edge; the star display tints it.
  static std::shared_ptr<Image> star();
  // Light diagonal stripes on a rounded pill, tinted red on a wrong answer.
  static std::shared_ptr<Sprite> incorrectButtonSprite();
  // The foil of the scratch card, shown on the card's back in the guessing round.
  static std::shared_ptr<Image> foil();
};

}  // namespace peelora
