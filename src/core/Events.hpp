#pragma once

namespace peelora {

// Names of the game's analytics events.
struct Events {
  static constexpr const char* GUESS = "guess";
  static constexpr const char* FREE_PLAY_STARTED = "free_play_started";
  static constexpr const char* DAILY_CHALLANGE_STARTED = "daily_challange_started";
  static constexpr const char* GAME_FINISHED = "game_finished";
};

}  // namespace peelora
