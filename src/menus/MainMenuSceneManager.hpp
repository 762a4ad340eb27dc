#pragma once

#include <functional>
#include <string>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"
#include "engine/Text.hpp"

namespace peelora {

// The main menu's controller: greets the player, shows the last weekly position once, starts free
// play (at once when the picture cache is full) and the daily challenge (or its countdown when it
// was played today), opens the leaderboard, shares the store link and leaves the game.
class MainMenuSceneManager : public Component {
 public:
  static constexpr const char* NO_INTERNET = "Error. Check internet connection!";
  static constexpr const char* NO_LEADERBOARD = "The leaderboard is not part of this build";

  Ref<GameObject> loadingScreen;
  Ref<GameObject> dialogScreen;
  Ref<GameObject> weeklyScreen;
  Ref<Text> greetingText;
  std::string playerName;

  void start() override;
  void update(float dt) override;

  void startFreeGame();
  void startChallangeGame();
  void openLeaderboard();
  void share();
  void endGame();
  void loadFreeToPlayPictures(std::function<void()> onSuccess);

 private:
  std::function<void()> loadSinglePlayerScene;
};

}  // namespace peelora
