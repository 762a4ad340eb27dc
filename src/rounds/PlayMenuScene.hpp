#pragma once

namespace peelora {

class Scene;

// The stand-in main menu: the game's title over a scratch card and one big "Play" button.
// Registered as "MainMenu" until the menus replace it.
class PlayMenuScene {
 public:
  static constexpr const char* NAME = "MainMenu";
  static void build(Scene& scene);
};

}  // namespace peelora
