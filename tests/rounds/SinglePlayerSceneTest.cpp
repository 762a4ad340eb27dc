/*
 * Plays the scratching round in the headless engine, with the backend's replies and the picture
 * downloads controlled by the test. A test first sets the picture cache, the replies and the
 * addresses that fail or hang, then loads the scene, advances the test clock and reads the screen,
 * the log and the static game state. That order matters, because loading the scene already runs
 * its first frame. The later tests follow a picture that will not load through retries, the reload
 * after 15 seconds, the give-up after about 30, and the error screen with its restart.
 */
#include "RoundsFixture.hpp"
#include "core/ChallengeDto.hpp"
#include "core/ErrorScreen.hpp"
#include "rounds/ScratchCard.hpp"
#include "rounds/SinglePlayerSceneManager.hpp"

namespace peelora {
namespace {

class ScratchRound : public test::RoundsFixture {
 protected:
  // Looks the controller up on each call, since a reload of the scene would leave a stored
  // reference dangling. The result is dereferenced unchecked, so the single player scene must be
  // active.
  SinglePlayerSceneManager& controller() {
    return *SceneManager::activeScene().findObjectOfType<SinglePlayerSceneManager>();
  }
  std::string barText() { return text("Canvas/PointsSlider/Text").text; }
  // Gives an empty string when no error screen is found, so a comparison with the expected line
  // fails with a readable message instead of crashing.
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
    // Must be in place before the load, because the round reports the challenge while its scene
    // starts.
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
  // The sprite has the card's size of 550 by 600, while the original width and height above keep
  // the size of the downloaded picture.
  EXPECT_EQ(sprite->texture()->width(), 550);
  EXPECT_EQ(sprite->texture()->height(), 600);
  EXPECT_EQ(text("Canvas/CategoryPill/CategoryName").text, CurrentGame::picture->category.value());
  EXPECT_EQ(FreePlayService::picsCacheL1.size(), 19u);  // the picture left the cache
  EXPECT_EQ(text("Canvas/ScorePill/TotalScore").text, "0");
  EXPECT_EQ(countLines("Image successfully loaded"), 1);
}

TEST_F(ScratchRound, PointsFollowTheProgressTableWithAQuarterFree) {
  startFreeGame();
  // Replaces the scene's own tuning so that the table holds whatever value the scene is given.
  controller().freePercentToScratch = 0.25f;
  const struct {
    float progress;
    int points;
  } table[] = {{0.0f, 10}, {0.25f, 10}, {0.3125f, 7}, {0.375f, 5}, {0.5f, 0}, {0.9f, 0}, {0.2f, 10}};
  // The last row drops from 0.9 back to 0.2 and expects 10 again, so points must be worked out
  // afresh from the progress and not only ever lowered.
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
  // Horizontal strokes 70 apart, kept 10 inside the side edges, go down the card until well over
  // half is erased.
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
  // Turns fractions of the card into design pixels, so the strokes keep their shape if the card is
  // moved or resized. The two diagonals and the level stroke below all pass through (0.5, 0.5).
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
  // The amount lives in CurrentGame rather than in the scene, so it is still there after the
  // change to the guessing scene.
  EXPECT_EQ(CurrentGame::currentRoundPoints, 10);
  EXPECT_EQ(countLines("Points in this round: 10"), 1);
}

TEST_F(ScratchRound, AFailingDownloadKeepsTheOverlayAndRetriesOnceASecond) {
  fillCache(1);
  // The address has to fail before the game starts, or the first download could succeed.
  failingUrls.insert(FreePlayService::picsCacheL1[0]->url.value());
  startFreeGame();
  const std::string url = CurrentGame::picture->url.value();
  stepSeconds(3.5f);
  EXPECT_TRUE(shown("LoadingScreen"));
  // With a try at the start and one a second after it, 3.5 seconds hold about four; the bounds
  // leave room for one more or one less.
  EXPECT_GE(downloads[url], 3);
  EXPECT_LE(downloads[url], 5);
  EXPECT_EQ(countLines("Downloading for image..."), downloads[url]);
  EXPECT_EQ(countLines("HTTP/1.1 404 Not Found"), downloads[url]);
  EXPECT_EQ(text("LoadingScreen/Status").text, "Retrying\u2026") << "the overlay says why the wait goes on";
  failingUrls.clear();
  // A little more than the one-second retry interval, so at least one new try falls into it.
  stepSeconds(1.2f);
  EXPECT_FALSE(shown("LoadingScreen"));
  EXPECT_EQ(countLines("No network problem"), 1);
}

TEST_F(ScratchRound, TheLoadingOverlaySaysAPictureIsComing) {
  fillCache(1);
  // A held download neither succeeds nor fails until the test completes it, so the overlay shows
  // its first message and not the retry one.
  heldUrls.insert(FreePlayService::picsCacheL1[0]->url.value());
  startFreeGame();
  step(5);
  EXPECT_TRUE(shown("LoadingScreen"));
  EXPECT_EQ(text("LoadingScreen/Status").text, "Loading picture\u2026");
}

TEST_F(ScratchRound, AReloadOfTheRoundTriesItsPictureAgain) {
  fillCache(3);
  for (const auto& p : FreePlayService::picsCacheL1) failingUrls.insert(p->url.value());
  startFreeGame();
  const PicturePtr first = CurrentGame::picture;
  const std::string url = first->url.value();
  stepSeconds(15.5f);
  // The line appears once for each start of the scene, so two of them mean the first start and one
  // reload.
  ASSERT_EQ(countLines("Wait for 15 seconds"), 2) << "the loading time-out reloaded the round";
  // Compares the pointers: the reload must keep the very same picture object and not draw another
  // from the cache.
  EXPECT_EQ(CurrentGame::picture, first);
  EXPECT_EQ(FreePlayService::picsCacheL1.size(), 2u) << "no other picture was taken";
  const int tried = downloads[url];
  stepSeconds(2.0f);
  EXPECT_GT(downloads[url], tried) << "the reloaded round downloads the same picture";
  failingUrls.clear();
  stepSeconds(1.2f);
  EXPECT_FALSE(shown("LoadingScreen"));
  EXPECT_EQ(CurrentGame::picture, first);
  EXPECT_NE(CurrentGame::tex, nullptr);
}

TEST_F(ScratchRound, WhenEveryPictureOfTheBundleFailsTheErrorScreenComesAfterOnePicturesLimit) {
  fillCache(20);
  for (const auto& p : FreePlayService::picsCacheL1) failingUrls.insert(p->url.value());
  startFreeGame();
  const std::string first = CurrentGame::picture->url.value();
  // Stops just short of the 30-second limit. The reload at 15 seconds must not restart that limit,
  // or the error screen would be missing two seconds from now.
  stepSeconds(29.0f);
  EXPECT_FALSE(errorScreenVisible());
  EXPECT_EQ(FreePlayService::picsCacheL1.size(), 19u) << "the round keeps to its picture until it is given up";
  stepSeconds(2.0f);
  EXPECT_TRUE(errorScreenVisible());
  EXPECT_EQ(errorMessage(), ErrorScreen::PICTURES_LINE);
  EXPECT_FALSE(shown("LoadingScreen"));
  EXPECT_TRUE(FreePlayService::picsCacheL1.empty()) << "every dead address is dropped";
  // The first picture is left out because it was retried up to the limit. The other 19 fail at
  // once, which is how they all fit into the remaining second or so.
  for (const auto& [url, count] : downloads) {
    if (url != first) {
      EXPECT_EQ(count, 1) << url << ": after the first give-up each picture gets one try";
    }
  }
}

TEST_F(ScratchRound, WhenEveryPictureHangsTheErrorScreenComesAfterTheLastTriesAndKeepsTheUntriedPictures) {
  fillCache(20);
  for (const auto& p : FreePlayService::picsCacheL1) heldUrls.insert(p->url.value());
  startFreeGame();
  // The first picture uses up its 30 seconds, then the last tries share one further window of
  // LAST_TRIES_SECONDS. A hanging download fills that window alone, so only a second picture is
  // reached and 20 - 2 = 18 stay in the cache.
  stepSeconds(29.0f + static_cast<float>(PictureAttempts::LAST_TRIES_SECONDS));
  EXPECT_FALSE(errorScreenVisible());
  stepSeconds(2.0f);
  EXPECT_TRUE(errorScreenVisible());
  EXPECT_EQ(errorMessage(), ErrorScreen::PICTURES_LINE);
  EXPECT_EQ(FreePlayService::picsCacheL1.size(), 18u) << "only the two pictures that hung are dropped";
}

TEST_F(ScratchRound, AfterAPictureIsGivenUpTheRoundPlaysTheFirstOtherThatLoads) {
  fillCache(1);
  failingUrls.insert(picture(1)->url.value());
  startFreeGame();
  stepSeconds(20.0f);
  // The others are added only now, so the round is sure to have begun with picture 1 and to be
  // past its reload.
  FreePlayService::picsCacheL1.push_back(picture(2));
  FreePlayService::picsCacheL1.push_back(picture(3));
  failingUrls.insert(picture(2)->url.value());
  stepSeconds(11.0f);
  EXPECT_FALSE(errorScreenVisible());
  EXPECT_FALSE(shown("LoadingScreen"));
  EXPECT_EQ(CurrentGame::picture->url, picture(3)->url);
  EXPECT_NE(CurrentGame::tex, nullptr);
  // At most one, not exactly one, so the test does not depend on which of the two pictures is
  // tried first.
  EXPECT_LE(downloads[picture(2)->url.value()], 1);
}

TEST_F(ScratchRound, RestartAfterTheWholeBundleFailedPlaysFromANewBundle) {
  fillCache(20);
  for (const auto& p : FreePlayService::picsCacheL1) failingUrls.insert(p->url.value());
  startFreeGame();
  stepSeconds(31.0f);
  ASSERT_TRUE(errorScreenVisible());
  ASSERT_TRUE(FreePlayService::picsCacheL1.empty());

  // The old addresses go on failing, so only pictures from this new bundle can make the round
  // recover.
  functions->reply("freePlayPicturesBundle", bundle(21, 20));
  press(button("ErrorScreen/Panel/RestartButton"));
  step();
  // The first game ran from the filled cache, so this restart makes the first request to the
  // backend.
  EXPECT_EQ(functions->callCount("freePlayPicturesBundle"), 1u);
  functions->completePending();
  step(3);
  EXPECT_FALSE(errorScreenVisible());
  EXPECT_FALSE(shown("LoadingScreen"));
  EXPECT_EQ(FreePlayService::picsCacheL1.size(), 19u);
  // Searching backwards from position 0 can only match at the very start, which makes this a test
  // for the prefix.
  EXPECT_EQ(CurrentGame::picture->category.value().rfind("Animals ", 0), 0u);
  EXPECT_FALSE(failingUrls.count(CurrentGame::picture->url.value())) << "a picture of the new bundle";
  EXPECT_NE(CurrentGame::tex, nullptr);
}

TEST_F(ScratchRound, AnEmptyCacheWithTheBackendAwayShowsTheErrorScreenAndRestartRecoversOnceItIsBack) {
  CurrentGame::initializeNewFreeGame();
  functions->fail("freePlayPicturesBundle", {"UNAVAILABLE", "connection refused", "UNAVAILABLE: connection refused"});
  load("SinglePlayerScene");
  // The failure is not delivered until completePending, which leaves time to check the overlay
  // while the request is open.
  EXPECT_TRUE(shown("LoadingScreen"));
  EXPECT_EQ(text("LoadingScreen/Status").text, SinglePlayerSceneManager::LOADING_PICTURES);
  functions->completePending();
  step(2);
  EXPECT_TRUE(errorScreenVisible());
  EXPECT_EQ(errorMessage(), ErrorScreen::CONNECTION_LINE);

  press(button("ErrorScreen/Panel/RestartButton"));
  step();
  functions->completePending();
  step(2);
  // The failing reply set at the top still applies to this second request; only the new reply
  // below ends it.
  EXPECT_TRUE(errorScreenVisible()) << "the backend is still away";

  functions->reply("freePlayPicturesBundle", bundle(1, 20));
  press(button("ErrorScreen/Panel/RestartButton"));
  step();
  functions->completePending();
  step(3);
  EXPECT_FALSE(errorScreenVisible());
  EXPECT_FALSE(shown("LoadingScreen"));
  // One request from the load and one from each of the two restarts.
  EXPECT_EQ(functions->callCount("freePlayPicturesBundle"), 3u);
  EXPECT_NE(CurrentGame::tex, nullptr);
}

TEST_F(ScratchRound, AFreePlayPictureThatFailsOnThreeLoadsIsDroppedWithItsCopiesAndTheRoundTakesAnother) {
  for (int copy = 0; copy < 4; ++copy) FreePlayService::picsCacheL1.push_back(picture(1));
  const std::string broken = picture(1)->url.value();
  failingUrls.insert(broken);
  CurrentGame::initializeNewFreeGame();
  // Three loads of the scene meet the broken address (the cache holds nothing else).
  load("SinglePlayerScene");
  // The three loads together last about 6 seconds, far below the 30-second limit, so it is the
  // number of loads that makes the round give the picture up.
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
  // The drop goes by address: the remaining copies of picture 1 are removed, and picture 2 has
  // left the cache to be played.
  EXPECT_TRUE(FreePlayService::picsCacheL1.empty()) << "no copy of the broken address is left";
}

TEST_F(ScratchRound, AChallengePictureThatKeepsFailingEndsInTheErrorScreenAndRestartTriesItAgain) {
  const PictureList pictures = startChallenge();
  const std::string url = pictures[0]->url.value();
  // Set after the load has run its first frame, so the test relies on the picture not having
  // arrived by then.
  failingUrls.insert(url);
  stepSeconds(29.0f);
  EXPECT_FALSE(errorScreenVisible());
  stepSeconds(2.0f);
  EXPECT_TRUE(errorScreenVisible());
  // A challenge round has a fixed picture, so giving it up leads straight to the error screen,
  // with no search for another.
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
  // Reaches 30.5 seconds, without the extra window for last tries that a free game adds.
  stepSeconds(1.5f);
  EXPECT_TRUE(errorScreenVisible());
  EXPECT_EQ(errorMessage(), ErrorScreen::PICTURES_LINE);
}

TEST_F(ScratchRound, ChallengeRoundShowsItsPictureAndReportsTheVersion) {
  PictureList pictures;
  for (int i = 1; i <= 5; ++i) pictures.push_back(picture(100 + i));
  SharedData::setChallengeDetails(std::make_shared<ChallengeDto>("OK", 42, 0, 0, pictures));
  CurrentGame::initializeNewChellange(5);
  // Set before the load because the scene picks its picture from it. Rounds count from 1, so round
  // 3 plays pictures[2], which is picture 103.
  CurrentGame::currentRound = 3;
  functions->reply("markChallengeDone", nullptr);
  load("SinglePlayerScene");
  EXPECT_EQ(CurrentGame::picture, pictures[2]);
  EXPECT_EQ(text("Canvas/CategoryPill/CategoryName").text, "Animals 103");
  EXPECT_EQ(countLines("startChallange"), 1);
  ASSERT_EQ(functions->callCount("markChallengeDone"), 1u);
  // Looks for the 42 given to the ChallengeDto in the data of the latest call. The assertion above
  // makes sure that there is a call to read.
  EXPECT_EQ(functions->calls().back().data->dump().find("42") != std::string::npos, true);
  EXPECT_EQ(CurrentGame::currentRoundPoints, 100);  // the challenge's scratching amount
}

TEST_F(ScratchRound, ANewBundleWithNoPicturesShowsTheErrorScreenWithTheCause) {
  CurrentGame::initializeNewFreeGame();
  functions->reply("freePlayPicturesBundle", bundle(1, 0));
  load("SinglePlayerScene");
  functions->completePending();
  step(2);
  EXPECT_TRUE(errorScreenVisible());
  // The backend did answer, so the message is about pictures and not about the connection.
  EXPECT_EQ(errorMessage(), ErrorScreen::PICTURES_LINE);
  bool causeLogged = false;
  for (const auto& line : Log::capturedLines()) {
    // Both the level and the text must match on one line, so the same words logged at a lower
    // level do not count.
    causeLogged |= line.level == LogLevel::Error && line.text.find("No free play picture left") != std::string::npos;
  }
  EXPECT_TRUE(causeLogged);
  EXPECT_EQ(SceneManager::activeSceneName(), "SinglePlayerScene");
}

TEST_F(ScratchRound, ADownloadLeftBehindTouchesNothingAndKeepsTheNewerRoundsImage) {
  fillCache(2);
  // Both downloads are held so that the test can finish the second round's picture before the
  // first one's.
  heldUrls.insert(FreePlayService::picsCacheL1[0]->url.value());
  heldUrls.insert(FreePlayService::picsCacheL1[1]->url.value());
  startFreeGame();
  const std::string firstUrl = CurrentGame::picture->url.value();
  step(2);
  // The round is left (back to the menu, a new game) while its picture is on its way.
  load("MainMenu");
  startFreeGame();
  const std::string secondUrl = CurrentGame::picture->url.value();
  ASSERT_NE(firstUrl, secondUrl);
  step(2);
  // Checked first because indexing an address that is not there would add an empty entry, which
  // the next line would then use.
  ASSERT_TRUE(held.count(secondUrl));
  held[secondUrl]->succeed(pictureOfSize(640, 700));
  step(3);
  ASSERT_NE(CurrentGame::tex, nullptr);
  EXPECT_EQ(CurrentGame::orginalTextureWidth, 640);
  // The older download ends last, with another size. A width of 1000 afterwards would mean it had
  // overwritten the newer round's picture.
  held[firstUrl]->succeed(pictureOfSize(1000, 1000));
  step(3);
  EXPECT_EQ(CurrentGame::orginalTextureWidth, 640);
  // One success message for two finished downloads: the one left behind must not report either.
  EXPECT_EQ(countLines("No network problem"), 1);
}

}  // namespace
}  // namespace peelora
