/*
 * Takes a press of "Play" to the first round. The press raises a busy flag and the loading screen,
 * then makes sure a user is set in SharedData, and only then sets up the free game and loads its
 * pictures if needed. Backend callbacks do their scene work through the Dispatcher and hold a Ref
 * to this component, tested before the menu is touched. A failure lowers the flag again, so the
 * player can retry.
 */
#include "rounds/PlayMenuSceneManager.hpp"

#include <random>

#include "backend/FreePlayService.hpp"
#include "backend/UsersDao.hpp"
#include "core/AudioUtils.hpp"
#include "core/Config.hpp"
#include "core/CurrentGame.hpp"
#include "core/GameFlow.hpp"
#include "core/SceneNames.hpp"
#include "core/SharedData.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "platform/services/MobileServices.hpp"

namespace peelora {

namespace {

// Six or more characters, unique enough for a stand-in: the start-up scene will ask the player.
std::string generatedUsername() {
  // The sum stays within 100000 to 999999, so the name has six digits after "Player", twelve
  // characters in all.
  std::random_device device;
  return "Player" + std::to_string(100000 + device() % 900000);
}

}  // namespace

void PlayMenuSceneManager::start() {
  // The menu can be opened again after a game, so services that are already running are left as
  // they are.
  if (!MobileServices::instance().isInitialized()) MobileServices::instance().initialize();
  Config::refreshRemoveValues();
  if (playButton) playButton->onClick.addListener([this] { play(); });
}

void PlayMenuSceneManager::play() {
  // Further presses are ignored while a start is under way. Only failed() clears the flag; on
  // success the scene is replaced.
  if (starting) return;
  starting = true;
  AudioUtils::getInstance().playClick();
  if (loadingScreen) loadingScreen->setActive(true);
  ensureAccount([this] { startFreePlay(); });
}

// Runs `then` at once when a user is already set; otherwise it looks the device up, and creates an
// account if none is found. On failure `then` is not called.
void PlayMenuSceneManager::ensureAccount(std::function<void()> then) {
  if (SharedData::getCurrentUser()) {
    then();
    return;
  }
  Ref<PlayMenuSceneManager> self(this);
  const std::string deviceId = UsersDao::userId();
  auto onError = [self](const FunctionsFailure& failure) {
    Dispatcher::instance().enqueue([self, failure] {
      if (self) self->failed("account: " + failure.status + " " + failure.message);
      // Outside the check on self, so the error is shown even if the menu has gone.
      GameFlow::showErrorScreen(failure);
    });
  };
  UsersDao::getUserByDeviceId(
      deviceId,
      [self, deviceId, then, onError](UserPtr user) {
        if (user) {
          Dispatcher::instance().enqueue([self, user, then] {
            SharedData::setCurrentUser(user);
            // `then` captures a bare this from play(), so it must not run once the component has
            // gone.
            if (self) then();
          });
          return;
        }
        UsersDao::createUserWithUsername(
            deviceId, generatedUsername(),
            [self, then](std::shared_ptr<const CreateUserResponse> created) {
              Dispatcher::instance().enqueue([self, created, then] {
                if (!self) return;
                // A reply can arrive without an account in it: a missing reply, a missing status
                // or one other than "CREATED" counts as failure.
                if (!created || created->status.value_or("") != "CREATED") {
                  self->failed("account not created: " + (created ? created->status.value_or("") : ""));
                  return;
                }
                SharedData::setCurrentUser(created);
                then();
              });
            },
            onError);
      },
      onError);
}

void PlayMenuSceneManager::startFreePlay() {
  CurrentGame::initializeNewFreeGame();
  const int32_t rounds = CurrentGame::numberOfRounds;
  // With enough pictures at hand the round opens without waiting for the backend.
  if (!FreePlayService::isLoadingNeeded(rounds)) {
    SceneManager::loadScene(SceneNames::SINGLE_PLAYER_SCENE);
    return;
  }
  Ref<PlayMenuSceneManager> self(this);
  FreePlayService::loadPictures(
      rounds, [] { Dispatcher::instance().enqueue([] { SceneManager::loadScene(SceneNames::SINGLE_PLAYER_SCENE); }); },
      [self](const FunctionsFailure& failure) {
        Dispatcher::instance().enqueue([self, failure] {
          if (self) self->failed("pictures: " + failure.status + " " + failure.message);
          GameFlow::showErrorScreen(failure);
        });
      });
}

void PlayMenuSceneManager::failed(const std::string& why) {
  Log::error("Could not start a game: " + why);
  starting = false;
  if (loadingScreen) loadingScreen->setActive(false);
  if (status) status->text = "Could not start a game. Try again!";
}

}  // namespace peelora
