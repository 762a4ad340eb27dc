/*
 * Runs the main menu: greets the player, shows a pending weekly result once and starts the two
 * kinds of game. Both game paths prepare CurrentGame first and load the single-player scene last,
 * since that scene is entered with no arguments. Free play may have to fetch pictures in between,
 * and the daily challenge waits for the backend's details; the scene and screen changes that
 * follow a backend answer are queued on the dispatcher.
 */
#include "menus/MainMenuSceneManager.hpp"

#include <stdexcept>

#include "backend/DailyChallengeDao.hpp"
#include "backend/FreePlayService.hpp"
#include "core/AudioUtils.hpp"
#include "core/Config.hpp"
#include "core/CurrentGame.hpp"
#include "core/Events.hpp"
#include "core/GameFlow.hpp"
#include "core/SceneNames.hpp"
#include "core/SceneUtils.hpp"
#include "core/SharedData.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "menus/DialogScreen.hpp"
#include "menus/WeeklyDialog.hpp"
#include "platform/services/AnalyticsClient.hpp"
#include "platform/services/Device.hpp"
#include "platform/services/KeyValueStore.hpp"
#include "platform/services/MobileServices.hpp"

namespace peelora {

void MainMenuSceneManager::start() {
  Config::refreshRemoveValues();
  KeyValueStore& store = KeyValueStore::instance();
  playerName = store.getString("name", "-");
  if (Text* greeting = greetingText.get()) greeting->text = "Hello, " + playerName + "!";
  // Everything below is for a pending weekly result only, so start-up work for every visit belongs
  // above this return.
  if (store.getInt("showLastPosition", 0) != 1) return;
  const int64_t position = store.getInt("lastWeeklyPosition", 0);
  if (GameObject* screen = weeklyScreen.get()) {
    if (WeeklyDialog* dialog = screen->getComponent<WeeklyDialog>()) {
      dialog->setMainInfo("Congratulations!\nYou are in top 100 users!");
      dialog->setAdditionalInfo("Your position in last weekly challenge is\n<size=100>" + std::to_string(position) +
                                "</size>");
    }
    screen->setActive(true);
  }
  // Cleared even when no weeklyScreen is set, so a result is offered on one visit to the menu and
  // not again.
  store.setInt("showLastPosition", 0);
}

void MainMenuSceneManager::update(float) {
  if (Input::backKeyDown()) SceneUtils::endGame();
}

void MainMenuSceneManager::startFreeGame() {
  AudioUtils::getInstance().playClick();
  // Comes before numberOfRounds is read, so the check and the download both use the new game's
  // count. The event is logged before any download, so a start whose pictures fail to load is
  // counted too.
  CurrentGame::initializeNewFreeGame();
  AnalyticsClient::instance().logEvent(Events::FREE_PLAY_STARTED);
  if (!FreePlayService::isLoadingNeeded(CurrentGame::numberOfRounds)) {
    SceneManager::loadScene(SceneNames::SINGLE_PLAYER_SCENE);
    return;
  }
  // Made on first need and then kept; the call below takes its argument by value, so the member
  // survives for the next press.
  if (!loadSinglePlayerScene) {
    loadSinglePlayerScene = [] { SceneManager::loadScene(SceneNames::SINGLE_PLAYER_SCENE); };
  }
  loadFreeToPlayPictures(loadSinglePlayerScene);
}

void MainMenuSceneManager::loadFreeToPlayPictures(std::function<void()> onSuccess) {
  if (GameObject* loading = loadingScreen.get()) loading->setActive(true);
  // Without a network no download begins and onSuccess is never called.
  if (Device::instance().internetReachability() == NetworkReachability::NotReachable) {
    Log::error(NO_INTERNET);
    GameFlow::showErrorScreen();
    return;
  }
  // The cache runs its success callback on the main thread already.
  FreePlayService::loadPictures(CurrentGame::numberOfRounds, std::move(onSuccess), [](const FunctionsFailure& failure) {
    // The failure is copied into the queued step, which can run after the reference has ended.
    Dispatcher::instance().enqueue([failure] { GameFlow::showErrorScreen(failure); });
  });
}

void MainMenuSceneManager::startChallangeGame() {
  AudioUtils::getInstance().playClick();
  if (GameObject* loading = loadingScreen.get()) loading->setActive(true);
  // The callback captures copies of these references instead of this, and tests each when the
  // queued step runs.
  Ref<GameObject> loading = loadingScreen;
  Ref<GameObject> dialog = dialogScreen;
  DailyChallengeDao::getChallengeDetails(
      [loading, dialog](ChallengePtr challenge) {
        if (!challenge->status) throw std::runtime_error("The daily challenge came without a status");
        if (*challenge->status == ChallengeDto::ALREADY_COMPLETED) {
          Dispatcher::instance().enqueue([loading, dialog, challenge] {
            GameObject* dialogObject = dialog.get();
            if (DialogScreen* countdown = dialogObject ? dialogObject->getComponent<DialogScreen>() : nullptr) {
              // Both times are set before the dialog appears. With a start of 1000000 and a
              // current time of 1003600, the next challenge is at 1086400, 82800 seconds away; the
              // first tick makes that 82799, shown as 22h 59m 59s.
              countdown->setCurrentDateTimeFromServer(challenge->currentTimestamp);
              countdown->setlastDailyChallangeStart(challenge->lastDailyChallangeStart);
            }
            if (GameObject* overlay = loading.get()) overlay->setActive(false);
            if (dialogObject) dialogObject->setActive(true);
          });
          return;
        }
        // The details and the picture count are stored before the scene load is queued, so they
        // are in place when the scene starts.
        SharedData::setChallengeDetails(challenge);
        CurrentGame::initializeNewChellange(static_cast<int32_t>(challenge->pictures.size()));
        // The analytics client is main-thread only: the event goes first in the queued step.
        Dispatcher::instance().enqueue([] {
          AnalyticsClient::instance().logEvent(Events::DAILY_CHALLANGE_STARTED);
          SceneManager::loadScene(SceneNames::SINGLE_PLAYER_SCENE);
        });
      },
      [](const FunctionsFailure& failure) {
        Dispatcher::instance().enqueue([failure] { GameFlow::showErrorScreen(failure); });
      });
}

void MainMenuSceneManager::openLeaderboard() {
  AudioUtils::getInstance().playClick();
  // A scene that is not registered leads to the error screen instead of a load.
  if (!SceneManager::hasScene(SceneNames::LEADERBOARD)) {
    Log::error(NO_LEADERBOARD);
    GameFlow::showErrorScreen(std::string(NO_LEADERBOARD));
    return;
  }
  SceneManager::loadScene(SceneNames::LEADERBOARD);
}

void MainMenuSceneManager::share() { MobileServices::instance().shareURL(Config::share_link(), ""); }

void MainMenuSceneManager::endGame() {
  // Only the exit button clicks; the back key in update goes straight to SceneUtils::endGame.
  AudioUtils::getInstance().playClick();
  SceneUtils::endGame();
}

}  // namespace peelora
