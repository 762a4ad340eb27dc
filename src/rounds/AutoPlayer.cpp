#include "rounds/AutoPlayer.hpp"

#include <filesystem>
#include <optional>

#include "core/CurrentGame.hpp"
#include "core/ErrorScreen.hpp"
#include "core/SceneNames.hpp"
#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Letterbox.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "platform/services/PlatformHooks.hpp"
#include "platform/services/desktop/DesktopMobileServices.hpp"
#include "rounds/FinalScoreSceneManager.hpp"
#include "rounds/ScratchCard.hpp"

namespace peelora {

namespace {

// Long enough for anything a scene shows when it starts, short enough for a soak test.
// The leaderboard's scrolling list (the leaderboard's own library sits above this one).
constexpr const char* LEADERBOARD_LIST = "Canvas/ListPanel/List";
constexpr float SETTLE_SECONDS = 0.6f;
// Waits on the backend and on downloads: real time, however fast the demo's frames run.
constexpr double SCENE_TIMEOUT_SECONDS = 120.0;
constexpr double POINTS_TIMEOUT_SECONDS = 10.0;
// The error screen is met as a player meets it: a pause, then "Restart". A backend that stays
// away brings it back each time; once it has kept coming back for that long, the demo gives up.
constexpr double ERROR_PAUSE_SECONDS = 3.0;
constexpr double MAX_ERROR_SECONDS = 120.0;
// The "X" of the bundled house advertisement, which covers the whole canvas.
constexpr Vec2 CLOSE_BUTTON{992, 84};
constexpr const char* OPTIONS[] = {"Option1", "Option2", "Option3", "Option4"};

// The demo pointer as the next frame should see it, and as the last frame saw it.
struct DemoPointer {
  bool held = false;
  bool wasHeld = false;
  Vec2 position{};
  bool back = false;
  std::string typed;
  bool enter = false;
};
DemoPointer pointer;

bool active(const std::string& name) {
  GameObject* object = SceneManager::find(name, true);
  return object && object->activeInHierarchy();
}

bool consentDialogShown() { return MobileServices::instance().defaultConsentDialog().isShowing(); }

bool inScene(const char* name) { return SceneManager::activeSceneName() == name; }

// A name of its own for every demo run, so each run makes a new account.
std::string demoNameSuffix() {
  std::random_device device;
  return std::to_string(100000 + device() % 900000);
}

bool startUpWaiting() {
  return active("LoadingScreen") && !consentDialogShown() && inScene(SceneNames::START_UP) && !ErrorScreen::visible();
}

bool finalScoreAnswered() {
  const auto* screen = SceneManager::activeScene().findObjectOfType<FinalScoreSceneManager>();
  return screen && screen->scoreAnswered();
}

}  // namespace

AutoPlayer& AutoPlayer::install(int games, std::string screenshotDir) {
  GameObject& object = SceneManager::keptObjects().createObject("AutoPlayer");
  object.dontDestroyOnLoad();
  auto& player = object.addComponent<AutoPlayer>();
  player.games = games;
  player.screenshotDir = std::move(screenshotDir);
  failedRun = false;  // a new demo run; only its own failures count
  return player;
}

void AutoPlayer::start() {
  Log::info("Autoplay: " + std::to_string(games) + " games");
  startRoutine(play());
}

// A demo stopped mid-stroke lifts its finger.
void AutoPlayer::onDestroy() {
  pointer.held = false;
  frameWanted_ = false;
}

void AutoPlayer::applyPointer(InputState& input) {
  const bool held = pointer.held;
  if (held || pointer.wasHeld) {
    input.pointerHeld = held;
    input.pointerWentDown = held && !pointer.wasHeld;
    input.pointerWentUp = !held && pointer.wasHeld;
    input.anyKeyDown = input.anyKeyDown || input.pointerWentDown;
    input.pointerPosition = pointer.position;
    input.pointerScreenPosition = Letterbox(input.screenSize).designToWindow(pointer.position);
  }
  pointer.wasHeld = held;
  if (pointer.back) input.backKeyDown = input.anyKeyDown = true;
  pointer.back = false;
  input.typedText += pointer.typed;
  input.submit = input.submit || pointer.enter;
  pointer.typed.clear();
  pointer.enter = false;
}

Routine AutoPlayer::play() {
  // The error screen hides itself when it starts; look only once everything has started.
  co_await seconds(SETTLE_SECONDS);
  // Real time at which the error screen first came up since a step last went through.
  std::optional<double> failingSince;
  for (;;) {
    const std::string scene = SceneManager::activeSceneName();
    if (ErrorScreen::visible()) {
      Log::error("Autoplay: the error screen came up in " + scene);
      const double shown = Time::realTime();
      if (!failingSince) failingSince = shown;
      if (shown - *failingSince > MAX_ERROR_SECONDS) {
        failedRun = true;
        break;
      }
      co_await until([shown] { return Time::realTime() - shown >= ERROR_PAUSE_SECONDS; });
      co_await tap("RestartButton");
      Log::info("Autoplay: restarted " + scene);
      co_await seconds(SETTLE_SECONDS);
      continue;
    }
    if (scene == SceneNames::START_UP) {
      co_await playStartUp();
    } else if (scene == SceneNames::MAIN_MENU) {
      if (finished >= games && leaderboardLookedAt) break;
      co_await playMenu();
    } else if (scene == SceneNames::LEADERBOARD) {
      co_await playLeaderboard();
    } else if (scene == SceneNames::SINGLE_PLAYER_SCENE) {
      co_await playScratch();
    } else if (scene == SceneNames::GUESSING_SCENE) {
      co_await playGuess();
    } else if (scene == SceneNames::FINAL_SCORE_SCENE) {
      co_await playFinalScore();
    } else {
      co_await nextFrame();
      continue;
    }
    // Wait for the scene the step asked for; a stuck scene is not waited for forever.
    const double since = Time::realTime();
    auto moved = [scene, since] {
      return SceneManager::activeSceneName() != scene || ErrorScreen::visible() ||
             Time::realTime() - since > SCENE_TIMEOUT_SECONDS;
    };
    co_await until(moved);
    if (ErrorScreen::visible()) continue;
    failingSince.reset();
    if (SceneManager::activeSceneName() == scene) {
      Log::error("Autoplay: stuck in " + scene);
      failedRun = true;
      break;
    }
  }
  Log::info("Autoplay: done after " + std::to_string(finished) + " games");
  PlatformHooks::quit();
}

Routine AutoPlayer::playStartUp() {
  co_await seconds(SETTLE_SECONDS);
  // The loading screen stays up until the account lookup answers, unless the consent dialog is
  // in front of it first.
  co_await until([] { return !startUpWaiting(); });
  if (consentDialogShown()) {
    co_await completeConsentDialog();
    co_await until([] { return !startUpWaiting(); });
  }
  // A device with an account goes on to the main menu by itself.
  if (!inScene(SceneNames::START_UP) || ErrorScreen::visible() || active("LoadingScreen")) co_return;
  co_await createAccount();
}

Routine AutoPlayer::completeConsentDialog() {
  co_await seconds(SETTLE_SECONDS);
  co_await screenshot("ConsentDialog");
  co_await tap("Toggle_TG_AN");
  co_await seconds(0.3f);
  co_await tap("AcceptButton");
  co_await until([] { return !consentDialogShown(); });
}

Routine AutoPlayer::createAccount() {
  co_await screenshot("CreateUser");
  co_await tap("UsernameField");
  co_await type("Demo", false);
  co_await tap("CreateUserButton");
  co_await seconds(0.3f);
  co_await screenshot("CreateUserWarning");
  nameToType = demoNameSuffix();
  for (int attempt = 0; attempt < 3; ++attempt) {
    co_await tap("UsernameField");
    co_await type(nameToType.c_str(), false);
    co_await seconds(0.3f);
    co_await screenshot("CreateUserName");
    co_await type("", true);
    co_await seconds(0.2f);
    // Created: the main menu comes. Taken: the warning shows under the field again.
    auto answered = [] {
      return !inScene(SceneNames::START_UP) || ErrorScreen::visible() || !active("LoadingScreen");
    };
    co_await until(answered);
    if (!inScene(SceneNames::START_UP) || ErrorScreen::visible()) co_return;
    nameToType = std::to_string(attempt);
  }
}

Routine AutoPlayer::playMenu() {
  co_await seconds(SETTLE_SECONDS);
  co_await lookAtMenuDialogs();
  // Once a game has counted, the leaderboard has the player's own row: looked at once a run.
  if (finished > 0 && !leaderboardLookedAt) {
    leaderboardLookedAt = true;
    co_await tap("LeaderboardButton");
    co_return;
  }
  if (!menuLookedAt) {
    menuLookedAt = true;
    co_await screenshot(SceneNames::MAIN_MENU);
    co_await lookAtOptions();
  }
  // The daily challenge first; tried again after it was played, which shows the countdown.
  if (challengeAttempts < 2) {
    ++challengeAttempts;
    co_await tap("ChallengeButton");
    const double since = Time::time();
    auto answered = [since] {
      return !inScene(SceneNames::MAIN_MENU) || active("DialogScreen") || ErrorScreen::visible() ||
             Time::time() - since > SCENE_TIMEOUT_SECONDS;
    };
    co_await until(answered);
    if (!active("DialogScreen")) co_return;
    challengeAttempts = 2;
    // The first tick of the countdown comes a second after the dialog shows.
    co_await seconds(1.5f);
    co_await screenshot("CountdownDialog");
    co_await tap("DialogScreen/Panel/ButtonOk");
    co_await seconds(0.3f);
  }
  co_await tap("FreePlayButton");
}

Routine AutoPlayer::playLeaderboard() {
  co_await seconds(SETTLE_SECONDS);
  co_await until([] { return !active("LoadingScreen") || ErrorScreen::visible(); });
  if (ErrorScreen::visible()) co_return;
  // The countdown's first tick comes a second after the backend's clock.
  co_await seconds(1.0f);
  co_await screenshot(SceneNames::LEADERBOARD);
  // A flick up the list, as a finger would, then a look once it has come to rest.
  if (GameObject* list = SceneManager::find(LEADERBOARD_LIST)) {
    const Rect rect = list->transform().worldRect();
    const Vec2 from{rect.centre().x, rect.bottom() - 150.0f};
    pointer.held = true;
    pointer.position = from;
    for (int step = 1; step <= 6; ++step) {
      co_await nextFrame();
      pointer.position = {from.x, from.y - 90.0f * static_cast<float>(step)};
    }
    co_await nextFrame();
    pointer.held = false;
    co_await seconds(2.5f);
    co_await screenshot("LeaderboardScrolled");
  }
  co_await tap("BackButton");
}

Routine AutoPlayer::lookAtMenuDialogs() {
  if (!active("WeeklyDialog")) co_return;
  co_await screenshot("WeeklyDialog");
  co_await tap("WeeklyDialog/Panel/ButtonOk");
  co_await seconds(0.3f);
}

Routine AutoPlayer::lookAtOptions() {
  co_await tap("OptionsButton");
  co_await seconds(SETTLE_SECONDS);
  co_await screenshot("Options");
  co_await tap("SoundButton");
  co_await seconds(0.3f);
  co_await screenshot("OptionsSoundOff");
  co_await tap("SoundButton");
  co_await tap("InfoButton");
  co_await seconds(SETTLE_SECONDS);
  co_await screenshot("InfoPanel");
  co_await tap("InfoPanel/Panel/CloseButton");
  if (active("OptionsPanel/Panel/PrivacyButton")) {
    co_await tap("PrivacyButton");
    co_await seconds(SETTLE_SECONDS);
    co_await screenshot("PrivacyDialog");
    co_await tap("AcceptButton");
    co_await seconds(0.3f);
  }
  co_await tap("OptionsPanel/Panel/CloseButton");
  co_await seconds(0.3f);
}

Routine AutoPlayer::playScratch() {
  co_await nextFrame();
  if (active("LoadingScreen")) co_await screenshot("Loading");
  co_await seconds(SETTLE_SECONDS);
  co_await until([] { return !active("LoadingScreen") || ErrorScreen::visible(); });
  if (ErrorScreen::visible()) co_return;
  co_await seconds(0.2f);
  co_await screenshot("Scratch");
  if (finished == 0 && CurrentGame::currentRound == 1) co_await lookAtLeaveDialog();
  // Two to four strokes across the card, a few frames each, as a finger would.
  const int strokes = 2 + static_cast<int>(random() % 3);
  for (int stroke = 0; stroke < strokes; ++stroke) {
    GameObject* cardObject = SceneManager::find("ScratchCard");
    ScratchCard* card = cardObject ? cardObject->getComponent<ScratchCard>() : nullptr;
    if (!card) break;
    const Rect rect = card->transform().worldRect();
    std::uniform_real_distribution<float> x(rect.x, rect.right()), y(rect.y, rect.bottom());
    const Vec2 from{x(random), y(random)};
    const Vec2 to{x(random), y(random)};
    // Pressed in the next frame, dragged over eight more, released in the one after.
    pointer.held = true;
    pointer.position = from;
    for (int step = 1; step <= 8; ++step) {
      co_await nextFrame();
      const float t = static_cast<float>(step) / 8.0f;
      pointer.position = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
    }
    co_await nextFrame();
    pointer.held = false;
    co_await seconds(0.15f);
  }
  co_await screenshot("Scratched");
  co_await seconds(0.3f);
  co_await tap("GuessButton");
}

Routine AutoPlayer::playGuess() {
  co_await seconds(SETTLE_SECONDS);
  co_await screenshot("Guess");
  co_await tap(OPTIONS[chooseOption()]);
  // The verdict on the chosen button, once its pop has settled a little.
  co_await seconds(0.4f);
  co_await screenshot("Chosen");
  co_await until([] { return active("ButtonNext") || ErrorScreen::visible(); });
  co_await seconds(0.5f);
  co_await screenshot("Completion");
  // Let the bonus animation play out before moving on.
  co_await seconds(1.5f);
  co_await screenshot("Completed");
  const bool last = CurrentGame::isLastRound();
  co_await tap("ButtonNext");
  if (last) co_await closeInterstitial();
}

int AutoPlayer::chooseOption() {
  int right = -1;
  if (const PicturePtr& picture = CurrentGame::picture) {
    const OptionPtr options[] = {picture->option1, picture->option2, picture->option3, picture->option4};
    for (int i = 0; i < 4; ++i) {
      if (options[i] && options[i]->correct) right = i;
    }
  }
  if (right >= 0 && random() % 3 != 0) return right;
  const int other = static_cast<int>(random() % 3);
  return right < 0 || other < right ? other : other + 1;
}

Routine AutoPlayer::playFinalScore() {
  ++finished;
  // The soak script reads this line: the points and the kind of game are what the backend must hold.
  const bool freePlay = CurrentGame::gameType == CurrentGame::GameType::FREE_PLAY;
  Log::info("Autoplay: game " + std::to_string(finished) + " finished with " +
            std::to_string(CurrentGame::getCurrentPoints()) + " points" +
            (freePlay ? " in free play" : " in the daily challenge"));
  co_await seconds(SETTLE_SECONDS);
  // Waits for the backend's answer to the score (free play's daily counter shows in the same
  // step); a backend that does not answer is waited for only so long.
  const double since = Time::realTime();
  co_await until([since] { return finalScoreAnswered() || Time::realTime() - since > POINTS_TIMEOUT_SECONDS; });
  co_await seconds(1.0f);
  co_await screenshot("FinalScore");
  co_await tap("BackButton");
}

Routine AutoPlayer::tap(const char* objectName) {
  GameObject* object = SceneManager::find(objectName, false);
  if (!object) co_return;
  co_await tapAt(object->transform().worldRect().centre());
}

Routine AutoPlayer::type(const char* text, bool enter) {
  pointer.typed = text;
  pointer.enter = enter;
  co_await nextFrame();
}

Routine AutoPlayer::tapAt(Vec2 design) {
  pointer.held = true;
  pointer.position = design;
  co_await nextFrame();
  pointer.held = false;
  co_await nextFrame();
}

Routine AutoPlayer::closeInterstitial() {
  // Shown by the frame after "Finish"; the desktop's is the only one drawn by the game itself.
  co_await nextFrame();
  auto* desktop = dynamic_cast<DesktopMobileServices*>(&MobileServices::instance());
  const std::shared_ptr<HouseInterstitial> interstitial = desktop ? desktop->houseInterstitial() : nullptr;
  if (!interstitial || !interstitial->isShowing()) co_return;
  co_await seconds(1.0f);
  co_await screenshot("Interstitial");
  if (interstitial->isShowing()) co_await tapAt(CLOSE_BUTTON);
}

Routine AutoPlayer::lookAtLeaveDialog() {
  pointer.back = true;
  co_await nextFrame();
  co_await seconds(0.3f);
  co_await screenshot("LeaveDialog");
  co_await tap("ButtonCancel");
  co_await seconds(0.2f);
}

Routine AutoPlayer::screenshot(const char* state) {
  if (screenshotDir.empty()) co_return;
  // The frame is complete after drawing, before it is shown.
  frameWanted_ = true;
  co_await endOfFrame();
  frameWanted_ = false;
  const auto frame = PlatformHooks::captureFrame();
  if (!frame) {
    Log::error(std::string("Autoplay: no frame to save for ") + state);
    co_return;
  }
  std::error_code error;
  std::filesystem::create_directories(screenshotDir, error);
  std::string number = std::to_string(++shots);
  number.insert(0, number.size() < 3 ? 3 - number.size() : 0, '0');
  const std::string scene = SceneManager::activeSceneName();
  const bool inRound = scene == SceneNames::SINGLE_PLAYER_SCENE || scene == SceneNames::GUESSING_SCENE;
  std::string name = number + "-g" + std::to_string(finished + (scene == SceneNames::FINAL_SCORE_SCENE ? 0 : 1));
  if (inRound) name += "-r" + std::to_string(CurrentGame::currentRound);
  name += std::string("-") + state + ".png";
  const std::string path = (std::filesystem::path(screenshotDir) / name).string();
  std::string why;
  if (ImageDecoder::savePng(*frame, path, &why)) {
    Log::info("Autoplay: saved " + path);
  } else {
    Log::error("Autoplay: could not save " + path + ": " + why);
  }
}

}  // namespace peelora
