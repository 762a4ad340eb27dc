#pragma once

namespace peelora {

class Scene;

// The final score's content: points bar, stars, comment, the weekly-challenge info line, the
// daily free-play counter, share and back buttons.
class FinalScoreScene {
 public:
  static constexpr const char* NAME = "FinalScoreScene";
  // Resource path of the clip played when the scene starts.
  static constexpr const char* FINAL_SOUND = "Sounds/FinalScore";
  static void build(Scene& scene);
};

}  // namespace peelora
