/*
 * Plays the end of a game by setting its type and points directly and loading the final score
 * scene, then reads the texts, stars and loaders it shows. Backend replies are queued before the
 * scene loads and delivered by completePending, so a test can look at the scene both while it
 * waits and after the answer. Analytics events, store reviews and shares are read back from
 * recorded calls.
 */
#include "RoundsFixture.hpp"
#include "rounds/FinalScoreSceneManager.hpp"

namespace peelora {
namespace {

// The final score of a free-play game of 5 rounds (maximum 100 points, so points are percent).
class FinalScore : public test::RoundsFixture {
 protected:
  // The order matters: the game is started, then given its points, and the scene loads last
  // because it shows the score it finds at that moment.
  void finishWith(int points, CurrentGame::GameType type = CurrentGame::GameType::FREE_PLAY) {
    if (type == CurrentGame::GameType::FREE_PLAY) {
      CurrentGame::initializeNewFreeGame();
    } else {
      CurrentGame::initializeNewChellange(5);
    }
    CurrentGame::addPoints(points);
    load("FinalScoreScene");
  }
  StarDisplay& stars() { return *SceneManager::activeScene().findObjectOfType<StarDisplay>(); }
};

TEST_F(FinalScore, CommentAndStarsChangeJustAboveEachBoundary) {
  serveConfig({{"finalScore_low", "low"},     {"finalScore_lowmid", "lowmid"}, {"finalScore_mid", "mid"},
               {"finalScore_midhig", "midhig"}, {"finalScore_high", "high"},   {"finalScore_max", "max"}});
  const struct {
    int percent;
    const char* comment;
    int stars;
  } table[] = {{0, "low", 0},      {20, "low", 0},     {21, "low", 1},   {30, "low", 1},   {31, "lowmid", 1},
               {50, "lowmid", 1},  {51, "mid", 2},     {70, "mid", 2},   {71, "midhig", 2}, {80, "midhig", 2},
               {81, "midhig", 3},  {85, "midhig", 3},  {86, "high", 3},  {94, "high", 3},  {95, "max", 3},
               {100, "max", 3}};
  // Each row plays a new game in the same fixture, so starting a game has to drop the points of
  // the row before; otherwise 0, 20 and 21 would add up to 41.
  for (const auto& row : table) {
    finishWith(row.percent);
    EXPECT_EQ(text("Canvas/Comment").text, row.comment) << row.percent;
    EXPECT_EQ(stars().targetCount(), row.stars) << row.percent;
  }
}

TEST_F(FinalScore, StarsLightOneAfterAnother) {
  finishWith(90);
  EXPECT_EQ(stars().litCount(), 0);
  // 90 percent earns three stars: none is lit on loading, one after 0.5 s and all three by 1.5 s.
  stepSeconds(0.5f);
  EXPECT_EQ(stars().litCount(), 1);
  stepSeconds(1.0f);
  EXPECT_EQ(stars().litCount(), 3);
}

TEST_F(FinalScore, ShowsThePointsAgainstTheMaximumAndLogsTheGame) {
  finishWith(55);
  EXPECT_EQ(text("Canvas/PointsSlider/Text").text, "55");
  EXPECT_EQ(text("Canvas/PointsScale").text, "out of 100") << "the points read against their scale";
  EXPECT_FLOAT_EQ(object("Canvas/PointsSlider")->getComponent<Slider>()->value(), 0.55f);
  const auto events = analytics->events("game_finished");
  ASSERT_EQ(events.size(), 1u);
  const std::vector<AnalyticsParameter> expected = {{"score", int64_t{55}}, {"game_type", "FREE_PLAY"}};
  EXPECT_EQ(events[0].parameters, expected);
  EXPECT_EQ(text("Canvas/FreePlayInfoText").text, "10 free play games in a day add to weekly challenge points");
}

TEST_F(FinalScore, FreePlayCounterShowsTheBackendsCountEvenWhenRefused) {
  // The reply has to be in place before the scene loads, as loading sends the points. The count of
  // 11 is shown although the status refuses the points.
  functions->reply("addPointsToUser", {{"status", "NOT-ALLOWED"}, {"freePlayDailyCount", 11}});
  finishWith(40);
  EXPECT_TRUE(shown("Canvas/FreePlayCountLoader"));
  EXPECT_FALSE(shown("Canvas/FreePlayCountText"));
  functions->completePending();
  step(2);
  EXPECT_FALSE(shown("Canvas/FreePlayCountLoader"));
  EXPECT_TRUE(shown("Canvas/FreePlayCountText"));
  EXPECT_EQ(text("Canvas/FreePlayCountText/Text").text, "11 of 10");
}

TEST_F(FinalScore, AFailedUploadKeepsTheLoaderAndShowsNoCounter) {
  functions->fail("addPointsToUser", {"UNAVAILABLE", "down", "down"});
  finishWith(40);
  functions->completePending();
  step(2);
  // The loader stays even after the failure has been delivered, so a visible loader does not prove
  // that a call is still under way.
  EXPECT_TRUE(shown("Canvas/FreePlayCountLoader"));
  EXPECT_FALSE(shown("Canvas/FreePlayCountText"));
}

TEST_F(FinalScore, ChallengeScoreIsSentAndTheInfoShownAtOnce) {
  finishWith(300, CurrentGame::GameType::CHALLENGE);
  EXPECT_EQ(functions->callCount("addPointsToUser"), 1u);
  EXPECT_EQ(text("Canvas/FreePlayInfoText").text,
            "Congratulations! Your points have been added to weekly challenge.");
  EXPECT_FALSE(shown("Canvas/FreePlayCountLoader"));
}

TEST_F(FinalScore, RatingIsAskedForOnlyAboveHalf) {
  mobile->setCanRequestStoreReview(true);
  finishWith(50);
  EXPECT_EQ(mobile->reviewRequests(), 0);
  // Both games share one counter of requests, so 0 and then 1 means that only the second load
  // asked.
  finishWith(51);
  EXPECT_EQ(mobile->reviewRequests(), 1);
}

TEST_F(FinalScore, BackButtonReturnsToTheMainMenu) {
  finishWith(10);
  press(button("Canvas/BackButton"));
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
}

TEST_F(FinalScore, ShareSendsTheScreenshotWithTheLink) {
  finishWith(10);
  press(button("Canvas/ShareButton"));
  step(2);
  ASSERT_EQ(mobile->shares().size(), 1u);
  // A search from the end that starts at position 0 can match only at the beginning, which makes
  // this a prefix test and leaves the rest of the message open.
  EXPECT_EQ(mobile->shares()[0].message.rfind("This is how I scratch :D\n", 0), 0u);
}

}  // namespace
}  // namespace peelora
