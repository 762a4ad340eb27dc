#pragma once

namespace peelora {

class Scene;

// The scratch round's content: category above the card, the card with the picture under its
// foil, the points bar, the guess button, the loading overlay and the leave-game dialog.
class SinglePlayerScene {
 public:
  static constexpr const char* NAME = "SinglePlayerScene";
  static void build(Scene& scene);
};

}  // namespace peelora
