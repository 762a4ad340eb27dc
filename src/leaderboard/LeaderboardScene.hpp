#pragma once

#include "engine/Template.hpp"

namespace peelora {

class Scene;

// The weekly leaderboard's content: back button, title, countdown, last week's winner, the
// player's points and the scrolling list of rows, over the rounds' backdrop.
class LeaderboardScene {
 public:
  static constexpr const char* NAME = "Leaderboard";
  // Paths of the objects others look for (the demo mode, tests).
  static constexpr const char* LIST = "Canvas/ListPanel/List";
  static constexpr const char* BACK_BUTTON = "Canvas/BackButton";
  static constexpr float ROW_WIDTH = 960.0f;
  static constexpr float ROW_HEIGHT = 124.0f;

  static void build(Scene& scene);
  // One row: rank, medal (a button), name cut with an ellipsis, points; the own-row marker hidden.
  static Template rowTemplate();
};

}  // namespace peelora
