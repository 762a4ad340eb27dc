#pragma once

namespace peelora {

class Scene;

// The guessing round's content: the card (its foil back, then the whole picture), the answer,
// the points bar, the flying bonus texts, four answer buttons, "Next", the leave-game dialog.
class GuessingScene {
 public:
  static constexpr const char* NAME = "GuessingScene";
  static void build(Scene& scene);
};

}  // namespace peelora
