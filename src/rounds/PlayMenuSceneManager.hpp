#pragma once

#include <functional>

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Ref.hpp"
#include "engine/Text.hpp"

namespace peelora {

// The stand-in main menu until the menus exist: one "Play" button that starts a free-play game.
// It also makes sure this device has an account on the backend (the points of a game are added
// to it), initialises the mobile services and refreshes the remote configuration (which switches
// the interstitials on), as the start-up scene and the main menu will once they exist.
class PlayMenuSceneManager : public Component {
 public:
  Ref<Button> playButton;
  Ref<GameObject> loadingScreen;
  Ref<Text> status;

  void start() override;
  void play();
  void startFreePlay();

 private:
  void ensureAccount(std::function<void()> then);
  void failed(const std::string& why);

  bool starting = false;
};

}  // namespace peelora
