#pragma once

namespace peelora {

// The names scenes are registered and loaded by.
struct SceneNames {
  // The first scene; it is never loaded by name, only reloaded as the active scene.
  static constexpr const char* START_UP = "CreateUser";
  static constexpr const char* MAIN_MENU = "MainMenu";
  static constexpr const char* SINGLE_PLAYER_SCENE = "SinglePlayerScene";
  static constexpr const char* GUESSING_SCENE = "GuessingScene";
  static constexpr const char* FINAL_SCORE_SCENE = "FinalScoreScene";
  static constexpr const char* LEADERBOARD = "Leaderboard";
};

}  // namespace peelora
