#pragma once

#include <memory>

#include "engine/Image.hpp"
#include "engine/Sprite.hpp"

namespace peelora {

// The card as the player left the scratch round: the fitted picture and the cover with its
// scratched-away parts, so the guessing round guesses from what was uncovered. Static, since the
// scratch scene is gone by the time the guessing scene is built; both are shared, not copied.
class ScratchedCard {
 public:
  static void keep(std::shared_ptr<Sprite> picture, std::shared_ptr<Image> cover);
  static void clear();
  // Empty when no scratch round was left through its guess button since the last clear.
  static const std::shared_ptr<Sprite>& picture() { return picture_; }
  static const std::shared_ptr<Image>& cover() { return cover_; }

 private:
  static inline std::shared_ptr<Sprite> picture_;
  static inline std::shared_ptr<Image> cover_;
};

}  // namespace peelora
