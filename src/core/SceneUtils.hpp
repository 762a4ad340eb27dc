#pragma once

#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"

namespace peelora {

// Navigation steps used from several scenes. Main thread.
class SceneUtils {
 public:
  // Shows the loading overlay if it is still there (an empty handle is fine), then loads "MainMenu".
  static void backToMenu(Ref<GameObject> loadingScreen = {});
  // Android: sends the task to the background, the game staying in its scene. Elsewhere: quits.
  static void endGame();
};

}  // namespace peelora
