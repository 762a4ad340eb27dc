/*
 * Takes the player from launch to the main menu. The region check comes first, then consent where
 * it is needed, the network and dependency checks, the services' set-up and a lookup of the user
 * by device. A known user goes straight to the menu; otherwise the overlay comes off and the form
 * creates one, and both ways end in saveUserAndLoadMainMenu(). Callbacks hold a reference to the
 * manager and test it, since the scene may have changed before they run.
 */
#include "menus/CreateUserSceneManager.hpp"

#include "backend/UsersDao.hpp"
#include "core/AudioUtils.hpp"
#include "core/GameFlow.hpp"
#include "core/SceneNames.hpp"
#include "core/SceneUtils.hpp"
#include "core/ServicesUtils.hpp"
#include "core/SharedData.hpp"
#include "core/TextCase.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "menus/PrivacyConsent.hpp"
#include "menus/PrivacyConsentDialog.hpp"
#include "platform/services/AnalyticsClient.hpp"
#include "platform/services/CrashReporter.hpp"
#include "platform/services/Device.hpp"
#include "platform/services/KeyValueStore.hpp"
#include "platform/services/MobileServices.hpp"

namespace peelora {

namespace {

// The leaderboard reads the same key to find the player's own row, so the two must stay equal.
constexpr const char* KEY_NAME = "name";
constexpr const char* KEY_LAST_WEEKLY_VERSION = "lastWeeklyVersion";
constexpr const char* KEY_LAST_WEEKLY_POSITION = "lastWeeklyPosition";
constexpr const char* KEY_SHOW_LAST_POSITION = "showLastPosition";
constexpr const char* ALLOW_AD_FEATURES = "allowAdFeatures";
constexpr int IN_EEA = 1;

}  // namespace

void CreateUserSceneManager::start() {
  if (GameObject* loading = loadingScreen.get()) loading->setActive(true);
  Ref<CreateUserSceneManager> self(this);
  MobileServices::instance().checkEEARegion([self](int result) {
    if (CreateUserSceneManager* manager = self.get()) manager->checkEEARegionCallback(result);
  });
}

void CreateUserSceneManager::update(float) {
  if (Input::backKeyDown()) SceneUtils::endGame();
}

void CreateUserSceneManager::checkEEARegionCallback(int result) {
  if (result == IN_EEA) {
    // Kept for servicesReady(), which lets consent decide about analytics and ads only when this
    // is set.
    inEEA = true;
    // With stored consent applied, the start-up goes on below. Without it the dialog's end calls
    // init(), and the return keeps init() from running before the player has answered.
    if (!PrivacyConsent::loadDefaultAndApply()) {
      Ref<CreateUserSceneManager> self(this);
      PrivacyConsentDialog::showDismissible([self] {
        if (CreateUserSceneManager* manager = self.get()) manager->init();
      });
      return;
    }
  }
  init();
}

void CreateUserSceneManager::init() {
  Dispatcher::instance().enqueue([] {
    MobileServices& services = MobileServices::instance();
    if (!services.isInitialized()) services.initialize();
  });
  if (!networkReachable()) {
    Log::error(NO_INTERNET);
    GameFlow::showErrorScreen();
    return;
  }
  const std::string deviceId = Device::instance().deviceId();
  Log::info("DeviceID=" + deviceId);
  Ref<CreateUserSceneManager> self(this);
  // Shared by the first check and the one after a repair. Only Available leads on to
  // servicesReady(), which is queued on the Dispatcher; other statuses are logged.
  auto resolved = [self, deviceId](DependencyStatus status) {
    if (status != DependencyStatus::Available) {
      Log::error("Could not resolve all Nimbora dependencies: " + DependencyCheck::statusName(status));
      return;
    }
    Dispatcher::instance().enqueue([self, deviceId] {
      if (CreateUserSceneManager* manager = self.get()) manager->servicesReady(deviceId);
    });
  };
  DependencyCheck::instance().checkDependencies([resolved](DependencyStatus first) {
    if (first == DependencyStatus::Available) {
      resolved(first);
      return;
    }
    // One repair is tried, then one more check whose result is final, so this can't loop.
    DependencyCheck::instance().fixDependencies(
        [resolved] { DependencyCheck::instance().checkDependencies(resolved); });
  });
  if (Button* button = createUserButton.get()) button->onClick.addListener([this] { createUser(); });
}

void CreateUserSceneManager::servicesReady(const std::string& deviceId) {
  Log::info("Dependencies ok");
  ServicesUtils::setApp(std::make_shared<ServicesApp>());
  CrashReporter::instance().setUserId(deviceId);
  AnalyticsClient& analytics = AnalyticsClient::instance();
  // Outside the EEA this stays "true" and analytics are on. Inside it each follows its own
  // consent, so a player may allow analytics and still get "false" here.
  std::string allowAdFeatures = "true";
  if (inEEA) {
    MobileServices& services = MobileServices::instance();
    analytics.setAnalyticsCollectionEnabled(services.globalConsentStatus() == ConsentStatus::Granted);
    allowAdFeatures =
        services.adsConsentStatus(MobileServices::GAME_AD_NETWORK) == ConsentStatus::Granted ? "true" : "false";
  } else {
    analytics.setAnalyticsCollectionEnabled(true);
  }
  analytics.setUserProperty(ALLOW_AD_FEATURES, allowAdFeatures);
  analytics.setUserId(deviceId);
  setGlobalUserForDeviceId(deviceId);
}

void CreateUserSceneManager::setGlobalUserForDeviceId(const std::string& deviceId) {
  Log::info("setGlobalUserForDeviceId");
  if (!networkReachable()) {
    Log::error(NO_INTERNET);
    GameFlow::showErrorScreen();
    return;
  }
  Ref<CreateUserSceneManager> self(this);
  UsersDao::getUserByDeviceId(
      deviceId,
      [self](UserPtr user) {
        // No user is a normal answer, not a failure: this device has no name yet, so the form is
        // uncovered.
        if (!user) {
          Log::info("There is no user for this deviceId");
          Dispatcher::instance().enqueue([self] {
            if (CreateUserSceneManager* manager = self.get()) manager->loadingScreenOff();
          });
          return;
        }
        Log::info("Ok there is user for this device = " + user->username.value_or(""));
        Dispatcher::instance().enqueue([self, user] {
          AnalyticsClient::instance().logLoginEvent();
          if (CreateUserSceneManager* manager = self.get()) manager->saveUserAndLoadMainMenu(user);
        });
      },
      [](const FunctionsFailure& failure) {
        Dispatcher::instance().enqueue([failure] { GameFlow::showErrorScreen(failure); });
      });
}

void CreateUserSceneManager::saveUserAndLoadMainMenu(UserPtr userDto) {
  // Captures the user and not the manager, so the save still happens if the manager is gone. The
  // shared user and the stored values are set before the menu is loaded.
  Dispatcher::instance().enqueue([userDto] {
    SharedData::setCurrentUser(userDto);
    KeyValueStore& store = KeyValueStore::instance();
    store.setString(KEY_NAME, userDto->username.value_or(""));
    const int32_t version = cutTo32Bits(userDto->lastWeeklyVersion);
    // A missing version reads as -1, so a first result from version 0 up counts as new. With 11
    // stored, 12 saves the position and sets the flag to show it; another 12 leaves both alone.
    if (store.getInt(KEY_LAST_WEEKLY_VERSION, -1) < version) {
      store.setInt(KEY_LAST_WEEKLY_POSITION, cutTo32Bits(userDto->lastWeeklyPosition));
      store.setInt(KEY_SHOW_LAST_POSITION, 1);
    }
    // Has to follow the comparison, which would otherwise find the versions equal and never save a
    // position.
    store.setInt(KEY_LAST_WEEKLY_VERSION, version);
    AnalyticsClient::instance().logLoginEvent();
    SceneManager::loadScene(SceneNames::MAIN_MENU);
  });
}

void CreateUserSceneManager::loadingScreenOff() {
  Ref<GameObject> loading = loadingScreen;
  Dispatcher::instance().enqueue([loading] {
    if (GameObject* overlay = loading.get()) overlay->setActive(false);
  });
}

void CreateUserSceneManager::createUser() {
  clearWarning();
  AudioUtils::getInstance().playClick();
  const std::string text = usernameField ? usernameField->text() : std::string();
  // Counted in UTF-16 units, so a character outside the basic plane, such as many emoji, counts as
  // two.
  if (TextCase::utf16Length(text) < MIN_USERNAME_LENGTH) {
    showWarning(TOO_SHORT);
    return;
  }
  const std::string deviceId = Device::instance().deviceId();
  const std::string username = firstCharToUpper(text);
  if (!networkReachable()) {
    Log::error(NO_INTERNET);
    GameFlow::showErrorScreen();
    return;
  }
  // Covers the form while the request runs. A failure or a refused name takes it off again; after
  // a success it stays up until the menu loads.
  if (GameObject* loading = loadingScreen.get()) loading->setActive(true);
  Ref<CreateUserSceneManager> self(this);
  Ref<GameObject> loading = loadingScreen;
  UsersDao::createUserWithUsername(
      deviceId, username,
      [self](std::shared_ptr<const CreateUserResponse> response) {
        Log::info("response.status = " + response->status.value_or(""));
        Dispatcher::instance().enqueue([self, response] {
          if (CreateUserSceneManager* manager = self.get()) manager->createUserAnswered(response);
        });
      },
      [loading](const FunctionsFailure& failure) {
        Dispatcher::instance().enqueue([loading, failure] {
          if (GameObject* overlay = loading.get()) overlay->setActive(false);
          GameFlow::showErrorScreen(failure);
        });
      });
}

void CreateUserSceneManager::createUserAnswered(const std::shared_ptr<const CreateUserResponse>& response) {
  const std::string status = response->status.value_or("");
  if (status == "CREATED") {
    Log::info("Created username");
    // The response also serves as the user record, so no second lookup is needed.
    saveUserAndLoadMainMenu(response);
    return;
  }
  // The server's refusal gets the same warning as the length check made before sending.
  if (status == "INVALID") {
    showWarning(TOO_SHORT);
  } else if (status == "USER_ALREADY_EXIST") {
    showWarning(ALREADY_EXISTS);
  } else {
    Log::info("Unrecognized response status: " + status);
    GameFlow::showErrorScreen("Unrecognized response status during creating user: " + status);
  }
  if (GameObject* loading = loadingScreen.get()) loading->setActive(false);
}

void CreateUserSceneManager::showWarning(const std::string& message) {
  if (Text* line = warning.get()) line->text = message;
}

// An empty message blanks the line, so a new attempt doesn't start under the last one's warning.
void CreateUserSceneManager::clearWarning() { showWarning(""); }

std::string CreateUserSceneManager::firstCharToUpper(const std::string& input) {
  return TextCase::firstCharToUpper(input);
}

int32_t CreateUserSceneManager::cutTo32Bits(int64_t value) {
  // Keeps the low 32 bits and reads them as signed: 4294967301 becomes 5 and 4294967295 becomes
  // -1. Larger values wrap round instead of stopping at the limit.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu));
}

bool CreateUserSceneManager::networkReachable() {
  return Device::instance().internetReachability() != NetworkReachability::NotReachable;
}

}  // namespace peelora
