#include <atomic>

#include "LoopbackGameFixture.hpp"
#include "backend/FreePlayService.hpp"
#include "backend/UsersDao.hpp"
#include "core/CurrentGame.hpp"
#include "core/ErrorScreen.hpp"
#include "core/GameFlow.hpp"
#include "engine/Canvas.hpp"
#include "engine/InputField.hpp"
#include "engine/Text.hpp"

namespace peelora {
namespace {

// Whole free-play games as a player plays them, against the real backend on loopback: a new
// account from the start-up scene, the main menu's free play, five rounds of downloaded pictures
// scratched and guessed, the final score.
class FreePlayEndToEnd : public test::LoopbackGameFixture {
 protected:
  // A new player: the start-up scene's form and a name, up to the main menu.
  void createAccount(const std::string& prefix) {
    load("CreateUser");
    ASSERT_TRUE(runUntil([] { return !shown("LoadingScreen"); }));
    auto* field = SceneManager::find("Canvas/Card/UsernameField")->getComponent<InputField>();
    field->setText(prefix + deviceId.substr(0, 8));
    press(button("Canvas/Card/CreateUserButton"));
    ASSERT_TRUE(runUntil([] { return inScene("MainMenu"); }));
  }

  // The game's rounds from the current one (its picture coming) to the final score: scratched,
  // right in the first three rounds and wrong in the others, as a player might. Adds the points
  // the game should have to `expected`.
  void playToTheFinalScore(int& expected) {
    for (int round = CurrentGame::currentRound; round <= 5; ++round) {
      const int loadedBefore = picturesLoaded();
      auto pictureShown = [this, loadedBefore] {
        return inScene("SinglePlayerScene") && picturesLoaded() > loadedBefore && !shown("LoadingScreen");
      };
      ASSERT_TRUE(waitForNetwork(pictureShown)) << round;
      ASSERT_NE(CurrentGame::tex, nullptr);
      EXPECT_EQ(CurrentGame::currentRound, round);
      const Rect card = SceneManager::find("Canvas/ScratchCard")->transform().worldRect();
      dragAcross({card.x + 20, card.y + 100 * round}, {card.right() - 20, card.y + 100 * round}, 5);
      const int kept = CurrentGame::currentRoundPoints;
      EXPECT_LE(kept, 10);
      press(button("Canvas/GuessButton"));
      ASSERT_TRUE(inScene("GuessingScene"));
      int correct = 1;
      const OptionPtr options[] = {CurrentGame::picture->option1, CurrentGame::picture->option2,
                                   CurrentGame::picture->option3, CurrentGame::picture->option4};
      for (int i = 0; i < 4; ++i) {
        if (options[i]->correct) correct = i + 1;
      }
      const int chosen = round <= 3 ? correct : correct % 4 + 1;
      press(button("Canvas/Option" + std::to_string(chosen)));
      if (round <= 3) expected += 10 + kept;
      stepSeconds(1.2f);
      ASSERT_TRUE(shown("Canvas/ButtonNext")) << round;
      EXPECT_EQ(SceneManager::find("Canvas/ButtonNext/Label", true)->getComponent<Text>()->text,
                round < 5 ? "Next" : "Finish");
      press(button("Canvas/ButtonNext"));
    }
    ASSERT_TRUE(inScene("FinalScoreScene"));
  }

  int64_t weeklyPointsOnTheBackend() {
    std::atomic<int64_t> weekly{-1};
    UsersDao::getUserByDeviceId(
        deviceId, [&weekly](UserPtr user) { weekly = user ? user->currentWeeklyPoints : -2; },
        [&weekly](const FunctionsFailure&) { weekly = -3; });
    EXPECT_TRUE(waitForNetwork([&weekly] { return weekly.load() != -1; }));
    return weekly.load();
  }

  static int picturesLoaded() {
    int loaded = 0;
    for (const auto& line : Log::captured()) loaded += line == "No network problem" ? 1 : 0;
    return loaded;
  }
  static bool errorScreenShowing(const char* line) {
    GameObject* screen = SceneManager::findWithTag(GameFlow::ERROR_SCREEN_TAG, true);
    return screen && screen->getComponent<Canvas>()->enabled() && screen->getComponent<ErrorScreen>()->message->text == line;
  }
};

TEST_F(FreePlayEndToEnd, AFiveRoundGameEndsWithItsPointsOnTheBackend) {
  createAccount("rounds");
  press(button("Canvas/FreePlayButton"));
  int expected = 0;
  playToTheFinalScore(expected);
  EXPECT_EQ(CurrentGame::getCurrentPoints(), expected);
  ASSERT_TRUE(waitForNetwork([] { return shown("Canvas/FreePlayCountText"); }));
  EXPECT_EQ(SceneManager::find("Canvas/FreePlayCountText/Text")->getComponent<Text>()->text, "1 of 10");
  EXPECT_EQ(weeklyPointsOnTheBackend(), expected);
}

// The backend (which also serves the pictures) goes away while the round waits for its picture:
// every cached picture fails, the error screen says so after one picture's limit, a restart
// with the backend still away says the connection failed, and once it is back a restart fetches a
// new bundle and the game plays on to its points.
TEST_F(FreePlayEndToEnd, ABackendThatGoesAwayMidRoundEndsInTheErrorScreenAndRestartPlaysOnOnceItIsBack) {
  createAccount("outage");
  std::atomic<bool> filled{false};
  FreePlayService::loadPictures(5, [&filled] { filled = true; }, nullptr);
  ASSERT_TRUE(waitForNetwork([&filled] { return filled.load(); }));
  const size_t bundle = FreePlayService::picsCacheL1.size();
  ASSERT_GE(bundle, 20u);
  const unsigned short port = backend->port();
  backend->stop();

  press(button("Canvas/FreePlayButton"));
  auto givenUp = [] {
    for (const auto& line : Log::captured()) {
      if (line.rfind("Picture given up", 0) == 0) return true;
    }
    return false;
  };
  // Game time runs fast up to the first picture's limit, then at the frame rate for the others' tries.
  ASSERT_TRUE(runFramesUntil(0.25f, givenUp, 20.0, {}));
  ASSERT_TRUE(runUntil([] { return errorScreenShowing(ErrorScreen::PICTURES_LINE); }));
  EXPECT_TRUE(FreePlayService::picsCacheL1.empty());

  press(button("ErrorScreen/Panel/RestartButton"));
  ASSERT_TRUE(waitForNetwork([] { return errorScreenShowing(ErrorScreen::CONNECTION_LINE); }));

  backend = server::EmbeddedServer::start((folder / "backend.sqlite").string(), (folder / "catalogue.json").string(), port);
  press(button("ErrorScreen/Panel/RestartButton"));
  int expected = 0;
  playToTheFinalScore(expected);
  EXPECT_FALSE(errorScreenShowing(ErrorScreen::CONNECTION_LINE));
  ASSERT_TRUE(waitForNetwork([] { return shown("Canvas/FreePlayCountText"); }));
  EXPECT_EQ(weeklyPointsOnTheBackend(), expected);
}

}  // namespace
}  // namespace peelora
