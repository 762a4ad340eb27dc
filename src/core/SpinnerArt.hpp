#pragma once

#include <memory>

#include "engine/Image.hpp"

namespace peelora {

// The picture of every spinner of the game (the loading screen's, the final score's counter):
// a white ring with a fading tail, so its turning reads at a glance. Painted once in code.
class SpinnerArt {
 public:
  static std::shared_ptr<Image> ring();
};

}  // namespace peelora
