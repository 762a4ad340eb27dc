#pragma once

#include "core/SceneNames.hpp"

namespace peelora {

class Scene;

// The main menu: the greeting, the big free-play and daily-challenge buttons, the leaderboard,
// share, options and exit, with the weekly-position dialog, the countdown dialog, the options
// panel and the consent dialog over them (all hidden at first).
class MainMenuScene {
 public:
  static constexpr const char* NAME = SceneNames::MAIN_MENU;
  static void build(Scene& scene);
};

}  // namespace peelora
