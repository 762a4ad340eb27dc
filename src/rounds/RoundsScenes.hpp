#pragma once

namespace peelora {

// Registers the scenes of the play rounds by name: "SinglePlayerScene", "GuessingScene",
// "FinalScoreScene" and the freehand cover's "DrawTextureScene".
class RoundsScenes {
 public:
  static void registerScenes();
};

}  // namespace peelora
