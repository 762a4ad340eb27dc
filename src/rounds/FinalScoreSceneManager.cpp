/*
 * Runs the final score screen: `start` sends the points, then fills in the bar, comment, stars and
 * info line from `CurrentGame`, without waiting for the backend. The answer comes back through a
 * callback that queues its work on the `Dispatcher`, and only there are the members touched.
 * Sharing and leaving are started later by the buttons. Most widget references are checked before
 * use, so a scene may leave those out.
 */
#include "rounds/FinalScoreSceneManager.hpp"

#include "backend/PointsDao.hpp"
#include "core/AudioUtils.hpp"
#include "core/Config.hpp"
#include "core/CurrentGame.hpp"
#include "core/Events.hpp"
#include "core/SceneUtils.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/GameObject.hpp"
#include "platform/services/AnalyticsClient.hpp"
#include "platform/services/MobileServices.hpp"
#include "rounds/FinalScoreRules.hpp"

namespace peelora {

namespace {

constexpr const char* CHALLENGE_INFO = "Congratulations! Your points have been added to weekly challenge.";
constexpr const char* FREE_PLAY_INFO = "10 free play games in a day add to weekly challenge points";
constexpr const char* DAILY_COUNT_SUFFIX = " of 10";
constexpr const char* SHARE_MESSAGE = "This is how I scratch :D\n";

// Writes to the first label found on the object or below it, and does nothing when the object or
// the label is missing.
void setTextOf(GameObject* object, const std::string& text) {
  if (!object) return;
  if (Text* label = object->getComponentInChildren<Text>(true)) label->text = text;
}

}  // namespace

void FinalScoreSceneManager::start() {
  sendUserScore();
  if (finalSound) AudioUtils::getInstance().playAudio(finalSound);
  // The text shows the raw points while the bar takes the ratio, so the two need not show the same
  // number.
  if (pointsSlider) {
    if (Text* text = pointsSlider->gameObject().getComponentInChildren<Text>(true)) {
      text->text = std::to_string(CurrentGame::getCurrentPoints());
    }
    pointsSlider->setValue(CurrentGame::getCurrentPointsRatio());
  }
  AnalyticsClient::instance().logEvent(
      Events::GAME_FINISHED,
      {AnalyticsParameter("score", static_cast<int64_t>(CurrentGame::getCurrentPointsPercent())),
       AnalyticsParameter("game_type", CurrentGame::gameTypeName(CurrentGame::gameType))});
  showCommentBasingOnPoints();
  showStarsBasingOnPoints();
  showInfoText();
  // The score is checked first, so the platform is not even asked about a review at 50 percent or
  // less.
  if (FinalScoreRules::mayAskForRating(CurrentGame::getCurrentPointsPercent()) &&
      MobileServices::instance().canRequestStoreReview()) {
    MobileServices::instance().requestStoreReview();
  }
}

// Every game type other than CHALLENGE is sent as free play.
void FinalScoreSceneManager::sendUserScore() {
  if (CurrentGame::gameType == CurrentGame::GameType::CHALLENGE) {
    sendDailyChallengeScore();
  } else {
    sendFreePlayScore();
  }
}

void FinalScoreSceneManager::sendDailyChallengeScore() {
  // Captured in place of `this`, because the answer may come after the scene and this component
  // are gone.
  Ref<FinalScoreSceneManager> self(this);
  PointsDao::sendScore(CurrentGame::getCurrentPoints(), PointsDao::PointsSource::GAME_CHALLENGE,
                       [self](std::shared_ptr<const AddPointsResultDto>) {
                         // The result itself is ignored: any answer, even a null one, counts as
                         // answered.
                         Dispatcher::instance().enqueue([self] {
                           if (self) self->scoreAnswered_ = true;
                         });
                       });
}

// Shows the spinner while the request runs; the answer then swaps it for the daily count.
void FinalScoreSceneManager::sendFreePlayScore() {
  if (freePlayCountLoader) freePlayCountLoader->setActive(true);
  Ref<FinalScoreSceneManager> self(this);
  PointsDao::sendScore(CurrentGame::getCurrentPoints(), PointsDao::PointsSource::GAME_FREE_PLAY,
                       [self](std::shared_ptr<const AddPointsResultDto> result) {
                         // Read before queueing, so the main-thread step needs just a number. A
                         // null result counts as 0 and shows "0 of 10".
                         const int32_t count = result ? result->freePlayDailyCount : 0;
                         // Arrives on a network thread; the scene may be gone by the time it runs.
                         Dispatcher::instance().enqueue([self, count] {
                           if (!self) return;
                           self->scoreAnswered_ = true;
                           if (self->freePlayCountLoader) self->freePlayCountLoader->setActive(false);
                           if (self->freePlayCountText) {
                             // The text is set before the panel is shown, so it never appears
                             // empty.
                             setTextOf(self->freePlayCountText.get(), std::to_string(count) + DAILY_COUNT_SUFFIX);
                             self->freePlayCountText->setActive(true);
                           }
                         });
                       });
}

void FinalScoreSceneManager::showCommentBasingOnPoints() {
  if (!comment) return;
  using Comment = FinalScoreRules::Comment;
  std::string text;
  switch (FinalScoreRules::commentFor(CurrentGame::getCurrentPointsPercent())) {
    case Comment::LOW: text = Config::finalScore_low(); break;
    case Comment::LOWMID: text = Config::finalScore_lowmid(); break;
    case Comment::MID: text = Config::finalScore_mid(); break;
    case Comment::MIDHIGH: text = Config::finalScore_midhigh(); break;
    case Comment::HIGH: text = Config::finalScore_high(); break;
    case Comment::MAX: text = Config::finalScore_max(); break;
  }
  comment->text = text;
}

// Without a count, at 20 percent or less, `setTargetCount` is not called at all.
void FinalScoreSceneManager::showStarsBasingOnPoints() {
  const auto count = FinalScoreRules::starsFor(CurrentGame::getCurrentPointsPercent());
  if (count && stars) stars->setTargetCount(*count);
}

void FinalScoreSceneManager::showInfoText() {
  if (!freePlayInfoText) return;
  setTextOf(freePlayInfoText.get(), CurrentGame::gameType == CurrentGame::GameType::CHALLENGE ? CHALLENGE_INFO : FREE_PLAY_INFO);
  freePlayInfoText->setActive(true);
}

void FinalScoreSceneManager::shareMyScore() { startRoutine(saveScreenshotAndShare()); }

Routine FinalScoreSceneManager::saveScreenshotAndShare() {
  // The screenshot has to wait until the frame is fully drawn, which is why sharing is a routine
  // and not a plain call.
  co_await endOfFrame();
  const std::string path = MobileServices::instance().saveScreenshot("screenshot");
  MobileServices::instance().shareImage(path, SHARE_MESSAGE + Config::share_link(), "");
}

void FinalScoreSceneManager::backToMenu() {
  AudioUtils::getInstance().playClick();
  SceneUtils::backToMenu(loadingScreen);
}

}  // namespace peelora
