#include "RoundsFixture.hpp"
#include "core/UserDto.hpp"
#include "rounds/GuessingSceneManager.hpp"

namespace peelora {
namespace {

// The guessing round of a free-play game, entered from its scratch round with 7 points kept.
class GuessingRound : public test::RoundsFixture {
 protected:
  void enterGuessing(int rounds = 5, int round = 1, int kept = 7) {
    startFreeGame(rounds);
    CurrentGame::currentRound = round;
    step(2);
    CurrentGame::currentRoundPoints = kept;
    press(button("Canvas/GuessButton"));
    step();
    ASSERT_EQ(SceneManager::activeSceneName(), "GuessingScene");
  }
  GuessingSceneManager& controller() { return *SceneManager::activeScene().findObjectOfType<GuessingSceneManager>(); }
  Button& option(int n) { return button("Canvas/Option" + std::to_string(n)); }
  std::string label(const std::string& path) { return text(path + "/Label").text; }
  // Picture options: 1 cat, 2 fox (correct), 3 eiffel tower, 4 " owl".
  Button& correct() { return option(2); }
  Button& wrong() { return option(3); }
};

TEST_F(GuessingRound, ShowsTheOptionsCapitalisedAndHidesWhatComesLater) {
  enterGuessing();
  EXPECT_EQ(label("Canvas/Option1"), "Cat");
  EXPECT_EQ(label("Canvas/Option3"), "Eiffel tower");
  EXPECT_EQ(label("Canvas/Option4"), "owl");
  EXPECT_FALSE(shown("Canvas/ButtonNext"));
  EXPECT_FALSE(shown("Canvas/PointsSlider"));
  EXPECT_FALSE(shown("Canvas/BonusText"));
  EXPECT_EQ(text("Canvas/PointsSlider/Text").text, "7 pts");
  EXPECT_EQ(text("Canvas/ScorePill/TotalScore").text, "0");
}

TEST_F(GuessingRound, OnlyTheFirstClickCounts) {
  enterGuessing();
  press(correct());
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 10);
  press(wrong());
  press(correct());
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 10);
  EXPECT_EQ(analytics->events("guess").size(), 1u);
  EXPECT_EQ(countLines("Correct answer!"), 1);
  EXPECT_EQ(countLines("Incorrect answer!"), 0);
}

TEST_F(GuessingRound, WrongAnswerForfeitsTheScratchPointsAndStillOffersNext) {
  enterGuessing();
  press(wrong());
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 0);
  const auto events = analytics->events("guess");
  ASSERT_EQ(events.size(), 1u);
  const std::vector<AnalyticsParameter> expected = {
      {"picture_url", CurrentGame::picture->url.value()}, {"picture_category", CurrentGame::picture->category.value()},
      {"picture_reveal", 0.7}, {"correct_answer_chosen", "False"}, {"answer_chosen", "eiffel tower"},
      {"game_type", "FREE_PLAY"}};
  EXPECT_EQ(events[0].parameters, expected);
  stepSeconds(1.1f);
  EXPECT_FALSE(shown("Canvas/Option1"));
  EXPECT_TRUE(shown("Canvas/ButtonNext"));
  EXPECT_EQ(label("Canvas/ButtonNext"), "Next");
  EXPECT_FALSE(shown("Canvas/PointsSlider"));
  EXPECT_EQ(text("Canvas/Answer").text, "Fox");
  EXPECT_NE(object("Canvas/FullImage")->getComponent<SpriteRenderer>()->sprite, nullptr);
  stepSeconds(3.0f);
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 0);
}

TEST_F(GuessingRound, RightAnswerPaysTheBonusAtOnceAndTheScratchPointsASecondLater) {
  enterGuessing();
  press(correct());
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 10);
  EXPECT_TRUE(shown("Canvas/BonusText"));
  EXPECT_EQ(text("Canvas/BonusText").text, "+10");
  // The total counts up through whole numbers and ends exactly at the new points.
  std::set<std::string> seen;
  for (int frame = 0; frame < 60; ++frame) {
    step();
    seen.insert(text("Canvas/ScorePill/TotalScore").text);
  }
  EXPECT_EQ(text("Canvas/ScorePill/TotalScore").text, "10");
  for (const auto& value : seen) EXPECT_EQ(value.find('.'), std::string::npos) << value;
  step(10);
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 17);
  EXPECT_TRUE(shown("Canvas/BonusText2"));
  EXPECT_EQ(text("Canvas/BonusText2").text, "Unreveal bonus!!!");
  EXPECT_TRUE(shown("Canvas/PointsSlider"));
  stepSeconds(2.5f);
  EXPECT_EQ(text("Canvas/ScorePill/TotalScore").text, "17");
  EXPECT_EQ(text("Canvas/PointsSlider/Text").text, "0 pts");
  EXPECT_FALSE(shown("Canvas/PointsSlider"));
  EXPECT_FALSE(shown("Canvas/BonusText2"));
}

TEST_F(GuessingRound, RightAnswerWithNoScratchPointsLeftAddsOnlyTheBonus) {
  enterGuessing(5, 1, 0);
  press(correct());
  stepSeconds(3.0f);
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 10);
  EXPECT_FALSE(shown("Canvas/PointsSlider"));
}

TEST_F(GuessingRound, NextStartsTheNextScratchRound) {
  enterGuessing();
  press(wrong());
  stepSeconds(1.1f);
  press(button("Canvas/ButtonNext"));
  EXPECT_EQ(SceneManager::activeSceneName(), "SinglePlayerScene");
  EXPECT_EQ(CurrentGame::currentRound, 2);
  EXPECT_EQ(countLines("Starting next level..."), 1);
}

TEST_F(GuessingRound, TheLastRoundFinishesTheGame) {
  enterGuessing(1, 1);
  press(correct());
  stepSeconds(1.1f);
  EXPECT_EQ(label("Canvas/ButtonNext"), "Finish");
  press(button("Canvas/ButtonNext"));
  EXPECT_EQ(SceneManager::activeSceneName(), "FinalScoreScene");
  EXPECT_EQ(countLines("Finish game with 17 points..."), 1);
}

TEST_F(GuessingRound, LeavingDuringTheWaitPaysNothingMore) {
  enterGuessing();
  press(correct());
  pressBackKey();
  press(button("DialogScreen/Panel/ButtonExit"));
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
  stepSeconds(2.0f);
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 10);
}

TEST(FirstLetterUppercase, UpperCasesTheFirstCharacterThenTrims) {
  const std::pair<std::string, std::string> cases[] = {
      {"cat", "Cat"}, {"eiffel tower", "Eiffel tower"}, {" cat", "cat"}, {"", ""}, {"Paris ", "Paris"}, {"1st", "1st"}};
  for (const auto& [input, expected] : cases) EXPECT_EQ(GuessingSceneManager::firstLetterUppercase(input), expected);
}

// Ends the last round correctly and presses "Finish": how a game ends.
class GameEnd : public GuessingRound {
 protected:
  void finishAGame() {
    enterGuessing(1, 1);
    press(correct());
    stepSeconds(1.1f);
    press(button("Canvas/ButtonNext"));
  }
  void premium(bool isPremium) {
    auto user = std::make_shared<UserDto>(std::string("Player123456"));
    user->isPremium = isPremium;
    SharedData::setCurrentUser(user);
  }
  size_t finalScoresShown() const { return analytics->events("game_finished").size(); }
};

TEST_F(GameEnd, AdvertisementsOffGoStraightToTheFinalScore) {
  premium(false);
  mobile->setInterstitialReady(true);
  finishAGame();
  EXPECT_EQ(SceneManager::activeSceneName(), "FinalScoreScene");
  EXPECT_EQ(mobile->interstitialsShown(), 0);
}

TEST_F(GameEnd, PremiumPlayersSeeNoAdvertisement) {
  serveConfig({{"advertisements_on", "true"}});
  premium(true);
  mobile->setInterstitialReady(true);
  finishAGame();
  EXPECT_EQ(SceneManager::activeSceneName(), "FinalScoreScene");
  EXPECT_EQ(mobile->interstitialsShown(), 0);
}

TEST_F(GameEnd, AnAdvertisementNotReadyIsNotAskedFor) {
  serveConfig({{"advertisements_on", "true"}});
  premium(false);
  mobile->setInterstitialReady(false);
  finishAGame();
  EXPECT_EQ(SceneManager::activeSceneName(), "FinalScoreScene");
  EXPECT_EQ(mobile->interstitialsShown(), 0);
}

TEST_F(GameEnd, AReadyAdvertisementComesFirstAndTheFinalScoreLoadsOncePerGame) {
  serveConfig({{"advertisements_on", "true"}});
  premium(false);
  mobile->setInterstitialReady(true);
  mobile->holdInterstitials(true);
  for (int game = 1; game <= 2; ++game) {
    finishAGame();
    EXPECT_EQ(SceneManager::activeSceneName(), "GuessingScene");
    EXPECT_EQ(mobile->interstitialsShown(), game);
    mobile->finishInterstitial();
    step(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "FinalScoreScene");
    step(5);
    EXPECT_EQ(finalScoresShown(), static_cast<size_t>(game));
    EXPECT_EQ(mobile->interstitialAdCompleted().size(), 0u);
  }
}

TEST_F(GameEnd, AnAdvertisementThatNeverEndsLeavesFinishWorking) {
  serveConfig({{"advertisements_on", "true"}});
  premium(false);
  mobile->setInterstitialReady(true);
  mobile->holdInterstitials(true);
  finishAGame();
  EXPECT_EQ(SceneManager::activeSceneName(), "GuessingScene");
  press(button("Canvas/ButtonNext"));
  EXPECT_EQ(SceneManager::activeSceneName(), "FinalScoreScene");
  // The handler went with the guessing scene: a late completion loads nothing again.
  EXPECT_EQ(mobile->interstitialAdCompleted().size(), 0u);
}

}  // namespace
}  // namespace peelora
