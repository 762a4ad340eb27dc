/*
 * Plays the guessing round from the scratch round before it: a game is started, the kept points
 * are set, the guess button is pressed, and the tests then click options and advance time. A right
 * answer pays in two parts, 10 points at once and the kept scratch points about a second later, so
 * many checks sit just before or after that moment. GameEnd builds on the same path to finish a
 * one-round game and looks at whether an advertisement comes before the final score.
 */
#include "RoundsFixture.hpp"
#include "core/UserDto.hpp"
#include "rounds/GuessingSceneManager.hpp"
#include "rounds/KeyLip.hpp"
#include "rounds/ScratchCard.hpp"
#include "rounds/VerdictMark.hpp"

namespace peelora {
namespace {

// The guessing round of a free-play game, entered from its scratch round with 7 points kept.
class GuessingRound : public test::RoundsFixture {
 protected:
  // The kept points are written after the scratch scene has run two frames and right before the
  // press, so the value given here is the one carried over. The closing assertion leaves only this
  // helper when it fails; the calling test goes on, as gtest's fatal assertions return from the
  // function they stand in.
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
  // The raw name starts with a space, which upper-casing leaves as it is; trimming then exposes
  // the small o.
  EXPECT_EQ(label("Canvas/Option4"), "owl");
  EXPECT_FALSE(shown("Canvas/ButtonNext"));
  EXPECT_FALSE(shown("Canvas/PointsSlider"));
  EXPECT_FALSE(shown("Canvas/BonusText"));
  // The text is filled in while the slider is still hidden, so a hidden object can be read here
  // too.
  EXPECT_EQ(text("Canvas/PointsSlider/Text").text, "7 pts");
  EXPECT_EQ(text("Canvas/ScorePill/TotalScore").text, "0");
}

TEST_F(GuessingRound, ShowsTheCardAsTheScratchRoundLeftItUnderItsCategory) {
  startFreeGame();
  step(2);
  const Rect card = object("Canvas/ScratchCard")->transform().worldRect();
  dragAcross({card.x + 30, card.centre().y}, {card.right() - 30, card.centre().y}, 8);
  auto* scratch = object("Canvas/ScratchCard")->getComponent<ScratchCard>();
  // Taken before the scene changes: the shared pointers keep the image and sprite alive, and
  // comparing them later tests for the same object, not for equal content.
  const std::shared_ptr<Image> cover = scratch->cover();
  const std::shared_ptr<Sprite> picture = object("Canvas/Background")->getComponent<SpriteRenderer>()->sprite;
  ASSERT_GT(scratch->progress(), 0.0f);
  press(button("Canvas/GuessButton"));
  step();
  ASSERT_EQ(SceneManager::activeSceneName(), "GuessingScene");
  EXPECT_EQ(object("Canvas/CardCover")->getComponent<UiImage>()->image, cover) << "the same scratched cover";
  EXPECT_EQ(object("Canvas/CardPicture")->getComponent<UiImage>()->sprite, picture) << "over the same picture";
  EXPECT_TRUE(shown("Canvas/CardPicture"));
  EXPECT_EQ(text("Canvas/CategoryPill/CategoryName").text, CurrentGame::picture->category.value());

  press(correct());
  stepSeconds(1.6f);
  EXPECT_FALSE(shown("Canvas/CardCover")) << "the cover comes off once the whole picture shows";
}

// A verdict that reads without telling green from red: a tick or a cross on the chosen button,
// and a line after the wait; a wrong answer's scratch points fall away.
TEST_F(GuessingRound, TheVerdictIsATickOrACrossAndALine) {
  const struct {
    int option;
    bool correct;
    const char* line;
    bool forfeitShown;
  } cases[] = {{2, true, "Correct!", false}, {3, false, "Not quite! It was", true}};
  // Each case enters a new game, because a round accepts a single answer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    enterGuessing();
    press(option(c.option));
    const std::string path = "Canvas/Option" + std::to_string(c.option);
    ASSERT_TRUE(shown(path + "/Verdict"));
    EXPECT_EQ(object(path + "/Verdict")->getComponent<VerdictMark>()->correct, c.correct);
    EXPECT_FALSE(shown("Canvas/Option1/Verdict")) << "only the chosen button is marked";
    step(2);
    const Color face = object(path + "/Face")->getComponent<UiImage>()->color;
    // The expected lip is computed from the face's colour in the same frame, so the check holds
    // whatever tint the face has at that point.
    EXPECT_EQ(object(path + "/Lip")->getComponent<UiImage>()->color, KeyLip::shadeOf(face)) << "the whole key is tinted";
    // Just over the one-second wait, after which the line and the answer appear.
    stepSeconds(1.1f);
    EXPECT_EQ(text("Canvas/VerdictLine").text, c.line);
    EXPECT_TRUE(shown("Canvas/VerdictLine"));
    EXPECT_EQ(text("Canvas/Answer").text, "Fox") << "the name shows once, under the line";
    EXPECT_EQ(shown("Canvas/ForfeitedPoints"), c.forfeitShown);
    if (c.forfeitShown) {
      EXPECT_EQ(text("Canvas/ForfeitedPoints").text, "-7 pts");
    }
    // About 2.6 s after the click the fall of the forfeited points has to be over.
    stepSeconds(1.5f);
    EXPECT_FALSE(shown("Canvas/ForfeitedPoints")) << "the forfeited points have fallen away";
  }
}

TEST_F(GuessingRound, OnlyTheFirstClickCounts) {
  enterGuessing();
  press(correct());
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 10);
  // Later clicks change neither the points nor the analytics nor the log, whether they land on a
  // wrong option or on the right one again.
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
  // 7 of 10 kept points are logged as a reveal of 0.7. The verdict is the text "False", and the
  // answer is the raw option name, not the capitalised label. Comparing whole vectors also fixes
  // the order of the parameters.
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
  // Runs well past the moment at which a right answer would pay its scratch points, to show that a
  // wrong one pays nothing late.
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
  // Collects each distinct text the counter shows, so that a fraction in a single frame, such as
  // "3.5", is found by the search for a dot below.
  for (int frame = 0; frame < 60; ++frame) {
    step();
    seen.insert(text("Canvas/ScorePill/TotalScore").text);
  }
  EXPECT_EQ(text("Canvas/ScorePill/TotalScore").text, "10");
  for (const auto& value : seen) EXPECT_EQ(value.find('.'), std::string::npos) << value;
  // Ten more frames carry the test past the wait, when the scratch points are added: 10 + 7 = 17.
  step(10);
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 17);
  EXPECT_TRUE(shown("Canvas/BonusText2"));
  EXPECT_EQ(text("Canvas/BonusText2").text, "Unreveal bonus!!!");
  EXPECT_TRUE(shown("Canvas/PointsSlider"));
  // Leaves time for the display to catch up with the points: the total counts up to 17, the slider
  // runs down to 0 and both extras are hidden again.
  stepSeconds(2.5f);
  EXPECT_EQ(text("Canvas/ScorePill/TotalScore").text, "17");
  EXPECT_EQ(text("Canvas/PointsSlider/Text").text, "0 pts");
  EXPECT_FALSE(shown("Canvas/PointsSlider"));
  EXPECT_FALSE(shown("Canvas/BonusText2"));
}

TEST_F(GuessingRound, RightAnswerWithNoScratchPointsLeftAddsOnlyTheBonus) {
  // With 0 kept points there is nothing to transfer, so the slider stays hidden and the total
  // stops at the bonus.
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
  // Round 1 of 1 is also the last, so "Finish" is reached without playing other rounds. The 1.1 s
  // let the scratch points arrive first, which is why the log line says 10 + 7 = 17 points.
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
  // No time is stepped between the answer and leaving, so the second payment is still pending. A
  // total of 10, not 17, two seconds later shows that it went with the scene.
  pressBackKey();
  press(button("DialogScreen/Panel/ButtonExit"));
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
  stepSeconds(2.0f);
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 10);
}

TEST(FirstLetterUppercase, UpperCasesTheFirstCharacterThenTrims) {
  // The order of the two steps shows in " cat": trimming first would give "Cat". An empty name
  // stays empty, and a digit has no upper case to change to.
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
  // The final score scene logs this event when it loads, so the count tells how often it was
  // loaded, which the active scene's name cannot show.
  size_t finalScoresShown() const { return analytics->events("game_finished").size(); }
};

TEST_F(GameEnd, AdvertisementsOffGoStraightToTheFinalScore) {
  // The player is not premium and an advertisement is ready, which leaves the advertisements_on
  // setting, not served here, as the reason that none is shown.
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
  // The setting and the player both allow an advertisement, so readiness is the one condition that
  // stops it.
  mobile->setInterstitialReady(false);
  finishAGame();
  EXPECT_EQ(SceneManager::activeSceneName(), "FinalScoreScene");
  EXPECT_EQ(mobile->interstitialsShown(), 0);
}

TEST_F(GameEnd, AReadyAdvertisementComesFirstAndTheFinalScoreLoadsOncePerGame) {
  serveConfig({{"advertisements_on", "true"}});
  premium(false);
  mobile->setInterstitialReady(true);
  // A held advertisement stays open until finishInterstitial is called, so the scene can be
  // checked while it is up.
  mobile->holdInterstitials(true);
  // Two games are needed: a completion handler left over from the first would load the final score
  // again in the second, and the count of loads would run ahead of the number of games.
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
  // The first press is still waiting for the advertisement; a second one goes on to the final
  // score without it.
  press(button("Canvas/ButtonNext"));
  EXPECT_EQ(SceneManager::activeSceneName(), "FinalScoreScene");
  // The handler went with the guessing scene: a late completion loads nothing again.
  EXPECT_EQ(mobile->interstitialAdCompleted().size(), 0u);
}

}  // namespace
}  // namespace peelora
