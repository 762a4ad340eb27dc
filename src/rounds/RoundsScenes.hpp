#pragma once

namespace peelora {

// Registers the scenes of the play rounds by name: "SinglePlayerScene", "GuessingScene",
// "FinalScoreScene", the freehand cover's "DrawTextureScene" and, until the menus exist, the
// stand-in "MainMenu" with its one "Play" button.
class RoundsScenes {
 public:
  static void registerScenes();
  // The stand-in main menu only; the menus leave it out once they register their own.
  static void registerStandInMainMenu();
};

}  // namespace peelora
