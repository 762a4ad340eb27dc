/*
 * Runs the scratch round from choosing a picture to handing the card to the guessing scene. A
 * start takes the challenge's picture or one from the free play cache, which is filled first if
 * empty, and a coroutine downloads it with retries while the loading screen is up. Scratch
 * progress then drives the points bar and the round's points. Asynchronous work holds a Ref to the
 * scene and the serial of its round, and both must be checked after each wait before any member is
 * touched.
 */
#include "rounds/SinglePlayerSceneManager.hpp"

#include "backend/DailyChallengeDao.hpp"
#include "backend/FreePlayService.hpp"
#include "core/AudioUtils.hpp"
#include "core/CurrentGame.hpp"
#include "core/GameFlow.hpp"
#include "core/SceneNames.hpp"
#include "core/SharedData.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "rounds/PictureAttempts.hpp"
#include "rounds/PictureFitting.hpp"
#include "rounds/PictureRequest.hpp"
#include "rounds/ScratchPoints.hpp"
#include "rounds/ScratchedCard.hpp"

namespace peelora {

namespace {

constexpr const char* POINTS_SUFFIX = " pts";
constexpr const char* EMPTY_CACHE =
    "No free play picture left in the cache, and the backend's new bundle brought none";
constexpr const char* PICTURE_GIVEN_UP = "Picture given up, it could not be downloaded: ";
constexpr const char* NO_PICTURE_LOADS = "No picture of the round could be downloaded";

// Awaited by a download routine: the download ends, or its picture reaches the time limit (an
// address that hangs is given up instead of waited for).
struct DownloadOrTimeLimit {
  std::shared_ptr<PictureRequest> request;
  std::string url;
  // Both conditions can hold at once, so whoever waits on this has to ask the request itself how
  // the wait ended.
  bool isDone() const { return request->isDone() || PictureAttempts::givenUp(url, Time::realTime()); }
};

}  // namespace

void SinglePlayerSceneManager::start() {
  // Work started earlier carries an older serial and drops out when it compares its copy with this
  // one.
  round = ++roundSerial;
  // A reload (the loading time-out, the error screen's restart) goes on with the same round; any
  // other start is a new round.
  if (!SceneManager::activeSceneReloaded()) {
    roundPicture.reset();
    PictureAttempts::reset();
  }
  // Drops the previous round's card, so it cannot be taken for this one's.
  ScratchedCard::clear();
  CurrentGame::resetCurrentRoundPoints();
  if (Text* text = sliderText()) text->text = std::to_string(CurrentGame::amountOfPoints_scratching()) + POINTS_SUFFIX;
  if (CurrentGame::gameType == CurrentGame::GameType::CHALLENGE) {
    startChallange();
  } else {
    startFreePlay();
  }
  if (scratchProgress) {
    // The listener captures a bare this, so it must be removed before the object goes; onDestroy
    // does that with the handle kept here.
    progressListener = scratchProgress->addProgressListener([this](float progress) { onScratchProgress(progress); });
  }
}

void SinglePlayerSceneManager::onDestroy() {
  if (scratchProgress && progressListener) scratchProgress->removeProgressListener(progressListener);
}

Text* SinglePlayerSceneManager::sliderText() const {
  return pointsSlider ? pointsSlider->gameObject().getComponentInChildren<Text>(true) : nullptr;
}

void SinglePlayerSceneManager::startChallange() {
  Log::info("startChallange");
  const PicturePtr picture = SharedData::getChallengePicture(CurrentGame::currentRound);
  CurrentGame::picture = picture;
  startScene(picture);
  // Called while the download is only queued, so it does not wait for the picture to arrive.
  DailyChallengeDao::markChallengeCompleted(SharedData::getChallengeVersion());
}

void SinglePlayerSceneManager::startFreePlay() {
  Log::info("startFreePlay");
  // Set at this point only after a reload, since start clears it for a new round.
  if (roundPicture) {
    // The round's picture has left the cache already; a reload tries it again.
    CurrentGame::picture = roundPicture;
    startScene(roundPicture);
    return;
  }
  if (FreePlayService::picsCacheL1.empty()) {
    fetchFreePlayPictures();
    return;
  }
  startScene(takeFreePlayPicture());
}

void SinglePlayerSceneManager::fetchFreePlayPictures() {
  if (loadingScreen) loadingScreen->setActive(true);
  if (loadingText) loadingText->text = LOADING_PICTURES;
  const Ref<SinglePlayerSceneManager> self(this);
  const uint64_t forRound = round;
  // The success callback runs on the main thread; a reload meanwhile has fetched for itself.
  FreePlayService::loadPictures(
      CurrentGame::numberOfRounds,
      [self, forRound] {
        // The scene may be gone, or a newer start may have taken over, by the time the bundle
        // arrives.
        if (!self || forRound != roundSerial) return;
        // A successful call can still leave the cache empty, and there would be no picture to
        // take.
        if (FreePlayService::picsCacheL1.empty()) {
          Log::error(EMPTY_CACHE);
          self->showNoPictureError(EMPTY_CACHE);
          return;
        }
        self->startScene(self->takeFreePlayPicture());
      },
      [self, forRound](const FunctionsFailure& failure) {
        // The failure is copied into the task, which runs after this callback's reference may have
        // ended. The checks sit inside the task because the scene can go away while it is queued.
        Dispatcher::instance().enqueue([self, forRound, failure] {
          if (!self || forRound != roundSerial) return;
          if (self->loadingScreen) self->loadingScreen->setActive(false);
          GameFlow::showErrorScreen(failure);
        });
      });
}

PicturePtr SinglePlayerSceneManager::takeFreePlayPicture() {
  // Remembered apart from the cache, so a reload of the scene can try the same picture again.
  roundPicture = FreePlayService::getRandomFreePlayPicture();
  CurrentGame::picture = roundPicture;
  return roundPicture;
}

void SinglePlayerSceneManager::startScene(const PicturePtr& pictureDto) {
  showPicture(pictureDto);
  // Added here and not in showPicture, which runs again for each replacement picture: a second
  // listener would make one click change the scene twice.
  if (guessButton) guessButton->onClick.addListener([this] { changeToGuessingScene(); });
}

// Shows the category and queues the download. A null picture or one without a url still goes
// through the routine, with an empty address.
void SinglePlayerSceneManager::showPicture(const PicturePtr& pictureDto) {
  if (categoryName) categoryName->text = pictureDto && pictureDto->category ? *pictureDto->category : "";
  if (loadingScreen) loadingScreen->setActive(true);
  if (loadingText) loadingText->text = LOADING_PICTURE;
  Dispatcher::instance().enqueue(loadImageUnderScratchcard(Ref<SinglePlayerSceneManager>(this),
                                                           pictureDto && pictureDto->url ? *pictureDto->url : "",
                                                           round));
}

// Ends the attempts at one address. Free play moves on to another cached picture, with a new
// download routine, until the cache is empty or the round as a whole is given up; a challenge has
// a single picture for the round and goes straight to the error.
void SinglePlayerSceneManager::giveUpPicture(const std::string& url) {
  Log::error(PICTURE_GIVEN_UP + url);
  const double now = Time::realTime();
  PictureAttempts::gaveUp(url, now);
  if (CurrentGame::gameType == CurrentGame::GameType::FREE_PLAY) {
    // Forgotten before the error can be shown, so a restart does not pick the same picture again.
    roundPicture.reset();
    FreePlayService::dropPicturesAt(url);
    if (!FreePlayService::picsCacheL1.empty() && !PictureAttempts::roundGivenUp(now)) {
      showPicture(takeFreePlayPicture());
      return;
    }
  }
  // The restart tries afresh: the challenge's picture again, in free play another (or a new bundle).
  PictureAttempts::reset();
  showNoPictureError(NO_PICTURE_LOADS);
}

// The pointer itself is captured and read later, so cause must outlive the call; the callers pass
// string constants.
void SinglePlayerSceneManager::showNoPictureError(const char* cause) {
  if (loadingScreen) loadingScreen->setActive(false);
  // From the dispatcher, so an error screen made with this scene has started (and hidden itself)
  // before it is shown.
  Dispatcher::instance().enqueue([cause] { GameFlow::showErrorScreen(std::string(cause), ErrorCause::Pictures); });
}

// The parameters are taken by value because the coroutine runs on after its caller has returned,
// when references would dangle.
Routine SinglePlayerSceneManager::loadImageUnderScratchcard(Ref<SinglePlayerSceneManager> self, std::string url,
                                                            uint64_t round) {
  std::shared_ptr<PictureRequest> request;
  // Called once, before the loop, so the retries all belong to one load of this address.
  PictureAttempts::beginLoad(url, Time::realTime());
  for (;;) {
    request = PictureRequest::start(url);
    Log::info("Downloading for image...");
    const DownloadOrTimeLimit waiting{request, url};
    co_await waiting;
    // Left behind by its scene (back to the menu, a reload): touch nothing, keep nothing.
    if (!self || round != roundSerial) co_return;
    // A finished download is used even if the time limit passed in the same moment.
    if (request->isDone() && !request->failed()) break;
    // Skipped when the time limit ended the wait: the request is still running then, and has no
    // error to report.
    if (request->isDone()) {
      Log::error("Error while downloading image");
      Log::error(request->error());
      PictureAttempts::failed(url);
      if (self->loadingText) self->loadingText->text = RETRYING;
    }
    // Asked after a failure is recorded, and also when the limit ended the wait without one.
    if (PictureAttempts::givenUp(url, Time::realTime())) {
      self->giveUpPicture(url);
      co_return;
    }
    request.reset();
    // A second of real time between tries, however fast the demo's frames run.
    const double failedAt = Time::realTime();
    co_await until([failedAt] { return Time::realTime() - failedAt >= 1.0; });
    // The scene can also go away during the pause, so the check is repeated before the next try.
    if (!self || round != roundSerial) co_return;
  }
  PictureAttempts::reset();
  Log::info("No network problem");
  const std::shared_ptr<Image> tex = request->image();
  CurrentGame::tex = tex;
  CurrentGame::orginalTextureWidth = tex->width();
  CurrentGame::orginalTextureHeight = tex->height();
  if (self->background) {
    // The picture's own flag chooses between scaling and trimming; without a current picture it is
    // trimmed.
    if (CurrentGame::picture && CurrentGame::picture->shouldBeScaled) {
      self->loadTextureIntoSpriteWithScaling(tex, *self->background, tex->width(), tex->height());
    } else {
      self->loadTextureIntoSpriteWithTrimming(tex, *self->background, tex->width(), tex->height());
    }
  }
  Log::info("Image successfully loaded");
  // Hidden by a queued task, which tests self again as the scene may be gone when it runs.
  Dispatcher::instance().enqueue([self] {
    if (self && self->loadingScreen) self->loadingScreen->setActive(false);
  });
}

// Without a slider the round's points stay as they were.
void SinglePlayerSceneManager::onScratchProgress(float progress) {
  if (!pointsSlider) return;
  pointsSlider->setValue(ScratchPoints::barValue(progress, freePercentToScratch));
  // The points come from the slider's own value, so they follow what the bar shows. With 0.15 free
  // and 10 points, 0.29 erased gives a bar of 0.44, or 4.4, cut to 4 points.
  CurrentGame::currentRoundPoints =
      ScratchPoints::pointsFor(pointsSlider->value(), CurrentGame::amountOfPoints_scratching());
  if (Text* text = sliderText()) text->text = std::to_string(CurrentGame::currentRoundPoints) + POINTS_SUFFIX;
}

void SinglePlayerSceneManager::update(float) {
  if (Input::backKeyDown() && dialogScreen) dialogScreen->setActive(true);
  // Nothing here turns the hint on again, so it stays away after the first key.
  if (Input::anyKeyDown() && scratchHint) scratchHint->setActive(false);
}

// The picture and cover are handed over before the scene change, while this scene's components
// still exist to be read.
void SinglePlayerSceneManager::changeToGuessingScene() {
  AudioUtils::getInstance().playClick();
  // The guessing round shows the card as it is left here.
  ScratchedCard::keep(background ? background->sprite : nullptr, scratchProgress ? scratchProgress->cover() : nullptr);
  Log::info("Points in this round: " + std::to_string(CurrentGame::currentRoundPoints));
  SceneManager::loadScene(SceneNames::GUESSING_SCENE);
}

// The download routine writes the loaded line itself, so these leave it out.
void SinglePlayerSceneManager::loadTextureIntoSpriteWithScaling(const std::shared_ptr<Image>& tex,
                                                                SpriteRenderer& spriteRenderer, int32_t orginalWidth,
                                                                int32_t orginalHeight) {
  // Dereferences tex, so it must not be null; the routine has read its size before calling.
  PictureFitting::loadTextureIntoSpriteWithScaling(*tex, spriteRenderer, orginalWidth, orginalHeight);
}

void SinglePlayerSceneManager::loadTextureIntoSpriteWithTrimming(const std::shared_ptr<Image>& tex,
                                                                 SpriteRenderer& spriteRenderer, int32_t orginalWidth,
                                                                 int32_t orginalHeight) {
  PictureFitting::loadTextureIntoSpriteWithTrimming(*tex, spriteRenderer, orginalWidth, orginalHeight);
}

}  // namespace peelora
