#include <atomic>

#include "LoopbackGameFixture.hpp"
#include "backend/UsersDao.hpp"
#include "core/CurrentGame.hpp"
#include "engine/InputField.hpp"
#include "engine/Text.hpp"

namespace peelora {
namespace {

// A whole free-play game as a player plays it, against the real backend on loopback: a new
// account from the start-up scene, the main menu's free play, five rounds of downloaded pictures
// scratched and guessed, the final score.
using FreePlayEndToEnd = test::LoopbackGameFixture;

TEST_F(FreePlayEndToEnd, AFiveRoundGameEndsWithItsPointsOnTheBackend) {
  // A new player: the start-up scene's form, a name, the main menu's free play.
  load("CreateUser");
  ASSERT_TRUE(runUntil([] { return !shown("LoadingScreen"); }));
  auto* field = SceneManager::find("Canvas/Card/UsernameField")->getComponent<InputField>();
  field->setText("rounds" + deviceId.substr(0, 8));
  press(button("Canvas/Card/CreateUserButton"));
  ASSERT_TRUE(runUntil([] { return inScene("MainMenu"); }));
  press(button("Canvas/FreePlayButton"));
  int expected = 0;
  for (int round = 1; round <= 5; ++round) {
    auto pictureShown = [round] {
      int loaded = 0;
      for (const auto& line : Log::captured()) loaded += line == "No network problem" ? 1 : 0;
      return inScene("SinglePlayerScene") && loaded == round && !shown("LoadingScreen");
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
    // Right in three rounds, wrong in two, as a player might.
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
    EXPECT_EQ(SceneManager::find("Canvas/ButtonNext/Label", true)->getComponent<Text>()->text, round < 5 ? "Next" : "Finish");
    press(button("Canvas/ButtonNext"));
  }
  ASSERT_TRUE(inScene("FinalScoreScene"));
  EXPECT_EQ(CurrentGame::getCurrentPoints(), expected);
  ASSERT_TRUE(waitForNetwork([] { return shown("Canvas/FreePlayCountText"); }));
  EXPECT_EQ(SceneManager::find("Canvas/FreePlayCountText/Text")->getComponent<Text>()->text, "1 of 10");

  std::atomic<int64_t> weekly{-1};
  UsersDao::getUserByDeviceId(
      deviceId, [&weekly](UserPtr user) { weekly = user ? user->currentWeeklyPoints : -2; },
      [&weekly](const FunctionsFailure&) { weekly = -3; });
  ASSERT_TRUE(waitForNetwork([&weekly] { return weekly.load() != -1; }));
  EXPECT_EQ(weekly.load(), expected);
}

}  // namespace
}  // namespace peelora
