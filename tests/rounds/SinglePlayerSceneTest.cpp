#include "RoundsFixture.hpp"
#include "core/ChallengeDto.hpp"
#include "core/ErrorScreen.hpp"
#include "rounds/ScratchCard.hpp"
#include "rounds/SinglePlayerSceneManager.hpp"

namespace peelora {
namespace {

class ScratchRound : public test::RoundsFixture {
 protected:
  SinglePlayerSceneManager& controller() {
    return *SceneManager::activeScene().findObjectOfType<SinglePlayerSceneManager>();
  }
  std::string barText() { return text("Canvas/PointsSlider/Text").text; }
  static std::string errorMessage() {
    GameObject* screen = SceneManager::findWithTag(GameFlow::ERROR_SCREEN_TAG, true);
    return screen ? screen->getComponent<ErrorScreen>()->message->text : "";
  }
  // A challenge of five pictures at its first round.
  PictureList startChallenge() {
    PictureList pictures;
    for (int i = 1; i <= 5; ++i) pictures.push_back(picture(100 + i));
    SharedData::setChallengeDetails(std::make_shared<ChallengeDto>("OK", 42, 0, 0, pictures));
    CurrentGame::initializeNewChellange(5);
    functions->reply("markChallengeDone", nullptr);
    load("SinglePlayerScene");
    return pictures;
  }
  float barValue() { return object("Canvas/PointsSlider")->getComponent<Slider>()->value(); }
};

TEST_F(ScratchRound, StartsWithTheFullAmountAndThePictureUnderTheCard) {
  startFreeGame();
  step(2);
  EXPECT_EQ(barText(), "10 pts");
  EXPECT_EQ(CurrentGame::currentRoundPoints, 10);
  EXPECT_FALSE(shown("LoadingScreen"));
  ASSERT_NE(CurrentGame::tex, nullptr);
  EXPECT_EQ(CurrentGame::orginalTextureWidth, 800);
  EXPECT_EQ(CurrentGame::orginalTextureHeight, 500);
  const auto& sprite = object("Canvas/Background")->getComponent<SpriteRenderer>()->sprite;
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->texture()->width(), 550);
  EXPECT_EQ(sprite->texture()->height(), 600);
  EXPECT_EQ(text("Canvas/CategoryPill/CategoryName").text, CurrentGame::picture->category.value());
  EXPECT_EQ(FreePlayService::picsCacheL1.size(), 19u);  // the picture left the cache
  EXPECT_EQ(text("Canvas/ScorePill/TotalScore").text, "0");
  EXPECT_EQ(countLines("Image successfully loaded"), 1);
}

TEST_F(ScratchRound, PointsFollowTheProgressTableWithAQuarterFree) {
  startFreeGame();
  controller().freePercentToScratch = 0.25f;
  const struct {
    float progress;
    int points;
  } table[] = {{0.0f, 10}, {0.25f, 10}, {0.3125f, 7}, {0.375f, 5}, {0.5f, 0}, {0.9f, 0}, {0.2f, 10}};
  for (const auto& row : table) {
    controller().onScratchProgress(row.progress);
    EXPECT_EQ(CurrentGame::currentRoundPoints, row.points) << row.progress;
    EXPECT_EQ(barText(), std::to_string(row.points) + " pts") << row.progress;
    EXPECT_LE(barValue(), 1.0f);
  }
}

TEST_F(ScratchRound, ScratchingTheCardWithTheFingerLowersThePoints) {
  startFreeGame();
  step(2);
  const Rect card = object("Canvas/ScratchCard")->transform().worldRect();
  for (float y = card.y + 40; y < card.bottom(); y += 70) {
    dragAcross({card.x + 10, y}, {card.right() - 10, y}, 6);
  }
  const float progress = object("Canvas/ScratchCard")->getComponent<ScratchCard>()->progress();
  EXPECT_GT(progress, 0.6f);
  EXPECT_EQ(CurrentGame::currentRoundPoints, 0);
  EXPECT_EQ(barText(), "0 pts");
}

// The scene's tuning: a first stroke across the card is free, two strokes crossing its middle
// (enough to recognise most pictures) keep about half of the points, a third leaves few.
TEST_F(ScratchRound, ACarefulPlayerKeepsAboutHalfThePointsAfterTwoStrokes) {
  startFreeGame();
  step(2);
  const Rect card = object("Canvas/ScratchCard")->transform().worldRect();
  auto at = [&](float u, float v) { return Vec2{card.x + u * card.width, card.y + v * card.height}; };
  dragAcross(at(0.13f, 0.12f), at(0.87f, 0.88f), 8);
  EXPECT_EQ(CurrentGame::currentRoundPoints, 10);
  dragAcross(at(0.87f, 0.12f), at(0.13f, 0.88f), 8);
  EXPECT_GE(CurrentGame::currentRoundPoints, 4);
  EXPECT_LE(CurrentGame::currentRoundPoints, 7);
  dragAcross(at(0.07f, 0.5f), at(0.93f, 0.5f), 8);
  EXPECT_LE(CurrentGame::currentRoundPoints, 4);
}

TEST_F(ScratchRound, FirstTouchAnywhereHidesTheHint) {
  startFreeGame();
  EXPECT_TRUE(shown("Canvas/ScratchHint"));
  pressAt({40, 1880});
  EXPECT_FALSE(shown("Canvas/ScratchHint"));
}

TEST_F(ScratchRound, BackKeyOpensTheLeaveDialogAndHidesTheHint) {
  startFreeGame();
  pressBackKey();
  EXPECT_TRUE(shown("DialogScreen"));
  EXPECT_FALSE(shown("Canvas/ScratchHint"));
  press(button("DialogScreen/Panel/ButtonCancel"));
  EXPECT_FALSE(shown("DialogScreen"));
  EXPECT_EQ(SceneManager::activeSceneName(), "SinglePlayerScene");
}

TEST_F(ScratchRound, GuessingBeforeScratchingTakesTheFullAmount) {
  startFreeGame();
  step(2);
  press(button("Canvas/GuessButton"));
  EXPECT_EQ(SceneManager::activeSceneName(), "GuessingScene");
  EXPECT_EQ(CurrentGame::currentRoundPoints, 10);
  EXPECT_EQ(countLines("Points in this round: 10"), 1);
}

TEST_F(ScratchRound, AFailingDownloadKeepsTheOverlayAndRetriesOnceASecond) {
  fillCache(1);
  failingUrls.insert(FreePlayService::picsCacheL1[0]->url.value());
  startFreeGame();
  const std::string url = CurrentGame::picture->url.value();
  stepSeconds(3.5f);
  EXPECT_TRUE(shown("LoadingScreen"));
  EXPECT_GE(downloads[url], 3);
  EXPECT_LE(downloads[url], 5);
  EXPECT_EQ(countLines("Downloading for image..."), downloads[url]);
  EXPECT_EQ(countLines("HTTP/1.1 404 Not Found"), downloads[url]);
  EXPECT_EQ(text("LoadingScreen/Status").text, "Retrying\u2026") << "the overlay says why the wait goes on";
  failingUrls.clear();
  stepSeconds(1.2f);
  EXPECT_FALSE(shown("LoadingScreen"));
  EXPECT_EQ(countLines("No network problem"), 1);
}

TEST_F(ScratchRound, TheLoadingOverlaySaysAPictureIsComing) {
  fillCache(1);
  heldUrls.insert(FreePlayService::picsCacheL1[0]->url.value());
  startFreeGame();
  step(5);
  EXPECT_TRUE(shown("LoadingScreen"));
  EXPECT_EQ(text("LoadingScreen/Status").text, "Loading picture\u2026");
}

TEST_F(ScratchRound, APictureThatNeverComesReloadsTheRoundWithAnotherPictureAfter15Seconds) {
  fillCache(3);
  for (const auto& p : FreePlayService::picsCacheL1) failingUrls.insert(p->url.value());
  startFreeGame();
  const PicturePtr first = CurrentGame::picture;
  stepSeconds(15.5f);
  EXPECT_EQ(SceneManager::activeSceneName(), "SinglePlayerScene");
  EXPECT_NE(CurrentGame::picture, first);
  EXPECT_EQ(FreePlayService::picsCacheL1.size(), 1u);
}

TEST_F(ScratchRound, WhenNoPictureOfTheBundleDownloadsTheErrorScreenSaysThePicturesCouldNotBeLoaded) {
  fillCache(3);
  for (const auto& p : FreePlayService::picsCacheL1) failingUrls.insert(p->url.value());
  startFreeGame();
  stepSeconds(40.0f);
  EXPECT_FALSE(errorScreenVisible()) << "each reload takes another picture while there is one";
  stepSeconds(10.0f);
  EXPECT_TRUE(errorScreenVisible());
  EXPECT_EQ(errorMessage(), ErrorScreen::PICTURES_LINE);
  EXPECT_FALSE(shown("LoadingScreen"));
}

TEST_F(ScratchRound, AFreePlayPictureThatFailsOnThreeLoadsIsDroppedWithItsCopiesAndTheRoundTakesAnother) {
  for (int copy = 0; copy < 4; ++copy) FreePlayService::picsCacheL1.push_back(picture(1));
  const std::string broken = picture(1)->url.value();
  failingUrls.insert(broken);
  CurrentGame::initializeNewFreeGame();
  // Three loads of the scene meet the broken address (the cache holds nothing else).
  load("SinglePlayerScene");
  stepSeconds(2.5f);
  load("SinglePlayerScene");
  stepSeconds(2.5f);
  load("SinglePlayerScene");
  FreePlayService::picsCacheL1.push_back(picture(2));
  stepSeconds(1.0f);
  EXPECT_EQ(countLines("Picture given up, it could not be downloaded: " + broken), 1);
  EXPECT_EQ(CurrentGame::picture->url, picture(2)->url);
  EXPECT_FALSE(shown("LoadingScreen"));
  EXPECT_FALSE(errorScreenVisible());
  EXPECT_TRUE(FreePlayService::picsCacheL1.empty()) << "no copy of the broken address is left";
}

TEST_F(ScratchRound, AChallengePictureThatKeepsFailingEndsInTheErrorScreenAndRestartTriesItAgain) {
  const PictureList pictures = startChallenge();
  const std::string url = pictures[0]->url.value();
  failingUrls.insert(url);
  stepSeconds(29.0f);
  EXPECT_FALSE(errorScreenVisible());
  stepSeconds(2.0f);
  EXPECT_TRUE(errorScreenVisible());
  EXPECT_EQ(errorMessage(), ErrorScreen::PICTURES_LINE);
  EXPECT_EQ(countLines("Picture given up, it could not be downloaded: " + url), 1);
  const int tried = downloads[url];
  stepSeconds(5.0f);
  EXPECT_EQ(downloads[url], tried) << "a given-up picture is not asked for again";

  failingUrls.clear();
  press(button("ErrorScreen/Panel/RestartButton"));
  stepSeconds(1.0f);
  EXPECT_FALSE(errorScreenVisible());
  EXPECT_FALSE(shown("LoadingScreen"));
  EXPECT_EQ(CurrentGame::picture, pictures[0]);
  EXPECT_NE(CurrentGame::tex, nullptr);
}

TEST_F(ScratchRound, AChallengePictureThatHangsIsGivenUpAfterThirtySeconds) {
  const PictureList pictures = startChallenge();
  heldUrls.insert(pictures[0]->url.value());
  stepSeconds(29.0f);
  EXPECT_FALSE(errorScreenVisible());
  stepSeconds(1.5f);
  EXPECT_TRUE(errorScreenVisible());
  EXPECT_EQ(errorMessage(), ErrorScreen::PICTURES_LINE);
}

TEST_F(ScratchRound, ChallengeRoundShowsItsPictureAndReportsTheVersion) {
  PictureList pictures;
  for (int i = 1; i <= 5; ++i) pictures.push_back(picture(100 + i));
  SharedData::setChallengeDetails(std::make_shared<ChallengeDto>("OK", 42, 0, 0, pictures));
  CurrentGame::initializeNewChellange(5);
  CurrentGame::currentRound = 3;
  functions->reply("markChallengeDone", nullptr);
  load("SinglePlayerScene");
  EXPECT_EQ(CurrentGame::picture, pictures[2]);
  EXPECT_EQ(text("Canvas/CategoryPill/CategoryName").text, "Animals 103");
  EXPECT_EQ(countLines("startChallange"), 1);
  ASSERT_EQ(functions->callCount("markChallengeDone"), 1u);
  EXPECT_EQ(functions->calls().back().data->dump().find("42") != std::string::npos, true);
  EXPECT_EQ(CurrentGame::currentRoundPoints, 100);  // the challenge's scratching amount
}

TEST_F(ScratchRound, AnEmptyCacheShowsTheErrorScreenWithTheCause) {
  CurrentGame::initializeNewFreeGame();
  load("SinglePlayerScene");
  step();
  EXPECT_TRUE(errorScreenVisible());
  bool causeLogged = false;
  for (const auto& line : Log::capturedLines()) {
    causeLogged |= line.level == LogLevel::Error && line.text.find("No free play picture left") != std::string::npos;
  }
  EXPECT_TRUE(causeLogged);
  EXPECT_EQ(SceneManager::activeSceneName(), "SinglePlayerScene");
}

TEST_F(ScratchRound, ADownloadLeftBehindTouchesNothingAndKeepsTheNewerRoundsImage) {
  fillCache(2);
  heldUrls.insert(FreePlayService::picsCacheL1[0]->url.value());
  heldUrls.insert(FreePlayService::picsCacheL1[1]->url.value());
  startFreeGame();
  const std::string firstUrl = CurrentGame::picture->url.value();
  step(2);
  // The round is left (a reload, as the loading time-out does) while its picture is on its way.
  load("SinglePlayerScene");
  const std::string secondUrl = CurrentGame::picture->url.value();
  ASSERT_NE(firstUrl, secondUrl);
  step(2);
  ASSERT_TRUE(held.count(secondUrl));
  held[secondUrl]->succeed(pictureOfSize(640, 700));
  step(3);
  ASSERT_NE(CurrentGame::tex, nullptr);
  EXPECT_EQ(CurrentGame::orginalTextureWidth, 640);
  held[firstUrl]->succeed(pictureOfSize(1000, 1000));
  step(3);
  EXPECT_EQ(CurrentGame::orginalTextureWidth, 640);
  EXPECT_EQ(countLines("No network problem"), 1);
}

}  // namespace
}  // namespace peelora
