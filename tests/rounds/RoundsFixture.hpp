/*
 * Lets tests run the round scenes with every outside service replaced by an object they hold.
 * SetUp clears the static game state, installs the in-memory services and the picture maker, and
 * registers the scenes last; TearDown removes the hooks that point back into the fixture. Tests
 * steer downloads through failingUrls and heldUrls, answer held requests themselves, and read
 * downloads to see what was asked for. The remaining helpers build pictures, start games and look
 * up objects by path.
 */
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "SceneDriver.hpp"
#include "backend/FreePlayService.hpp"
#include "core/AudioUtils.hpp"
#include "core/Config.hpp"
#include "core/CurrentGame.hpp"
#include "core/GameFlow.hpp"
#include "core/RecordSerializer.hpp"
#include "core/ServicesUtils.hpp"
#include "core/SharedData.hpp"
#include "engine/Canvas.hpp"
#include "engine/Slider.hpp"
#include "engine/Text.hpp"
#include "leaderboard/LeaderboardScene.hpp"
#include "menus/MenuScenes.hpp"
#include "menus/PrivacyConsentDialog.hpp"
#include "platform/net/ScriptedFunctionsClient.hpp"
#include "platform/services/memory/MemoryAnalyticsClient.hpp"
#include "platform/services/memory/MemoryDevice.hpp"
#include "platform/services/memory/MemoryKeyValueStore.hpp"
#include "platform/services/memory/MemoryMobileServices.hpp"
#include "platform/services/memory/MemoryRemoteConfigClient.hpp"
#include "rounds/PictureAttempts.hpp"
#include "rounds/PictureRequest.hpp"
#include "rounds/RoundsScenes.hpp"
#include "rounds/ScratchedCard.hpp"

namespace peelora::test {

// A picture download that answers when the test says so.
class ScriptedPictureRequest : public PictureRequest {
 public:
  bool isDone() const override { return done; }
  // Also true while the request is still waiting, since no image has been set; it means a failure
  // only once isDone is true.
  bool failed() const override { return !image_; }
  std::string error() const override { return image_ ? "" : "HTTP/1.1 404 Not Found"; }
  std::shared_ptr<Image> image() const override { return image_; }

  void succeed(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    done = true;
  }
  // Leaves the image unset, and that is what failed and error read as the failure.
  void fail() { done = true; }

  bool done = false;

 private:
  std::shared_ptr<Image> image_;
};

// The round scenes on the headless engine with in-memory services, a scripted backend and
// scripted picture downloads: by default every address gives an 800 x 500 picture at once. The
// game's static state starts as in a fresh run.
class RoundsFixture : public SceneDriver {
 protected:
  // Runs before and after each test, because these statics outlive the fixture and would carry one
  // test's game into the next.
  static void resetStatics() {
    AudioUtils::reset();
    CurrentGame::reset();
    SharedData::reset();
    ServicesUtils::setApp(nullptr);
    FreePlayService::picsCacheL1.clear();
    ScratchedCard::clear();
    PrivacyConsentDialog::reset();
    PictureAttempts::reset();
  }

  void SetUp() override {
    SceneDriver::SetUp();
    resetStatics();
    functions = std::make_shared<ScriptedFunctionsClient>();
    // Every client the game asks for is this same object, whatever the argument, so a test can
    // script replies and count calls in one place.
    FunctionsClient::setFactory([this](const std::string&) { return functions; });
    device = std::make_shared<MemoryDevice>();
    device->setDeviceId("3f2c9a1e-0000-4000-8000-00000000abcd");
    Device::setInstance(device);
    KeyValueStore::setInstance(std::make_shared<MemoryKeyValueStore>());
    remoteConfig = std::make_shared<MemoryRemoteConfigClient>();
    RemoteConfigClient::setInstance(remoteConfig);
    analytics = std::make_shared<MemoryAnalyticsClient>();
    AnalyticsClient::setInstance(analytics);
    mobile = std::make_shared<MemoryMobileServices>();
    MobileServices::setInstance(mobile);
    PictureRequest::setMaker([this](const std::string& url) {
      // Counted before the outcome is chosen, so held and failing downloads are included.
      ++downloads[url];
      auto request = std::make_shared<ScriptedPictureRequest>();
      // Holding wins over failing when an address is in both sets. A held request stays unanswered
      // until the test calls succeed or fail on it, and a further download of the same address
      // replaces the entry in held.
      if (heldUrls.count(url)) {
        held[url] = request;
      } else if (failingUrls.count(url)) {
        request->fail();
      } else {
        request->succeed(pictureOfSize(800, 500));
      }
      return request;
    });
    RoundsScenes::registerScenes();
    MenuScenes::registerScenes();
  }

  void TearDown() override {
    // Both hooks capture this fixture, so they are removed before it is destroyed.
    PictureRequest::setMaker(nullptr);
    FunctionsClient::setFactory(nullptr);
    SceneDriver::TearDown();
    // Comes after the scenes are taken down, so that anything they leave in the statics is cleared
    // too.
    resetStatics();
  }

  static std::shared_ptr<Image> pictureOfSize(int width, int height) {
    auto image = std::make_shared<Image>(width, height);
    image->fill(Color{200, 80, 40, 255});
    return image;
  }

  // Four options with the given one correct (0 for none); names in lower case as stored.
  static PicturePtr picture(int n, int correct = 2, bool shouldBeScaled = false) {
    auto p = std::make_shared<PictureDto>();
    p->category = "Animals " + std::to_string(n);
    p->url = "http://127.0.0.1/pictures/" + std::to_string(n) + ".png";
    p->shouldBeScaled = shouldBeScaled;
    const char* names[] = {"cat", "fox", "eiffel tower", " owl"};
    OptionPtr* slots[] = {&p->option1, &p->option2, &p->option3, &p->option4};
    // The slots count from 1 and the loop from 0, so the default of 2 marks "fox". With 0 the
    // comparison never holds and no option is correct.
    for (int i = 0; i < 4; ++i) *slots[i] = std::make_shared<OptionDto>(names[i], correct == i + 1);
    return p;
  }

  // Pictures first .. first + count - 1 as the backend's free-play bundle brings them.
  static nlohmann::json bundle(int first, int count) {
    nlohmann::json pictures = nlohmann::json::array();
    for (int n = first; n < first + count; ++n) {
      // Goes through the game's own serializer, so the bundle's field names follow PictureDto's;
      // the text is parsed again to nest it as an object instead of a string.
      pictures.push_back(nlohmann::json::parse(RecordSerializer::toJson(*picture(n))));
    }
    return {{"pictures", pictures}};
  }

  void fillCache(int count, int correct = 2) {
    // Numbering starts at 1 on each call and the pictures are appended, so a second call adds the
    // same addresses again.
    for (int i = 1; i <= count; ++i) FreePlayService::picsCacheL1.push_back(picture(i, correct));
  }

  // A new free-play game of `rounds` rounds with a full cache, at its first scratch round.
  void startFreeGame(int rounds = 5) {
    CurrentGame::initializeNewFreeGame();
    // Set after the new game is initialised and before the scene loads, so the scene starts with
    // the test's number of rounds.
    CurrentGame::numberOfRounds = rounds;
    // Four pictures a round, so 5 rounds get 20. A cache the test has filled itself is left as it
    // is.
    if (FreePlayService::picsCacheL1.empty()) fillCache(4 * rounds);
    load("SinglePlayerScene");
  }

  // The backend a demo run meets: an account on this device, the day's challenge played already
  // (so the demo looks at the countdown and goes on with free play), `addPoints` as the answer to
  // every game, and the leaderboard it opens once: this player among others, one name as long as
  // names go.
  void scriptDemoBackend(const nlohmann::json& addPoints) {
    functions->reply("getUserByDeviceId", {{"username", "Player123456"}, {"weeklyPoints", nlohmann::json::array()},
                                           {"currentWeeklyPoints", 0}, {"lastWeeklyPosition", -1},
                                           {"lastWeeklyVersion", -1}, {"isPremium", false}});
    functions->reply("addPointsToUser", addPoints);
    // The two timestamps are 3600 seconds apart, so the challenge started exactly one hour before
    // the backend's present time.
    functions->reply("dailyChallengePictures", {{"status", "CHALLENGE-ALREADY-COMPLETED"},
                                                {"challengeVersion", 3},
                                                {"lastStarted", 1766448000},
                                                {"currentTimestamp", 1766451600},
                                                {"pictures", nlohmann::json::array()}});
    SceneManager::registerScene(LeaderboardScene::NAME, LeaderboardScene::build);
    // The present time matches the daily challenge's reply, and the week began 90000 seconds, or
    // 25 hours, earlier. Week 42 is the current one, which makes the version 41 points below those
    // of the week before.
    functions->reply("getDbMetadata", {{"currentTimestamp", 1766451600},
                                       {"lastWeeklyChallangeStart", 1766361600},
                                       {"currentWeeklyChallange", 42}});
    // The second entry has the username of the account above, and its 40 points agree with
    // playerPoints in the weekly reply; keep them in step when changing either.
    const nlohmann::json leaders = nlohmann::json::array(
        {{{"username", "Wwwwwwwwwwwwwwwwwwwwwwww"}, {"currentWeeklyPoints", 123456789},
          {"weeklyPoints", {{{"version", 41}, {"points", 987654}}}}},
         {{"username", "Player123456"}, {"currentWeeklyPoints", 40}, {"weeklyPoints", nlohmann::json::array()}}});
    functions->reply("weeklyTop100", {{"topPlayers", leaders}, {"playerPoints", 40}});
    functions->reply("previousWeekTopUsers", {{"topPlayers", leaders}});
  }

  void serveConfig(std::map<std::string, std::string> values) {
    // The values must be in place before the refresh, which is the step that brings them into
    // Config.
    remoteConfig->setServiceValues(std::move(values));
    remoteConfig->advanceClock(std::chrono::hours(1));
    Config::refreshRemoveValues();
  }

  static GameObject* object(const std::string& path) { return SceneManager::find(path, true); }
  // False for a missing object as well as for a hidden one, so a mistyped path also passes a check
  // that something is not shown.
  static bool shown(const std::string& path) {
    GameObject* o = object(path);
    return o && o->activeInHierarchy();
  }
  static Button& button(const std::string& path) {
    GameObject* o = object(path);
    // Throws with the path in the message, so a wrong path fails the test by name instead of
    // dereferencing null.
    if (!o || !o->getComponent<Button>()) throw std::runtime_error("no button " + path);
    return *o->getComponent<Button>();
  }
  static Text& text(const std::string& path) {
    GameObject* o = object(path);
    if (!o || !o->getComponent<Text>()) throw std::runtime_error("no text " + path);
    return *o->getComponent<Text>();
  }
  static bool errorScreenVisible() {
    GameObject* screen = SceneManager::findWithTag(GameFlow::ERROR_SCREEN_TAG, true);
    // Judged by whether the canvas is enabled, not by whether the object exists; a scene without
    // the screen counts as not showing it.
    return screen && screen->getComponent<Canvas>() && screen->getComponent<Canvas>()->enabled();
  }
  static int countLines(const std::string& line) {
    int n = 0;
    // Only whole lines count: a captured line that merely contains the text is not a match.
    for (const auto& l : Log::captured()) n += l == line ? 1 : 0;
    return n;
  }

  std::shared_ptr<ScriptedFunctionsClient> functions;
  std::shared_ptr<MemoryDevice> device;
  std::shared_ptr<MemoryRemoteConfigClient> remoteConfig;
  std::shared_ptr<MemoryAnalyticsClient> analytics;
  std::shared_ptr<MemoryMobileServices> mobile;
  std::map<std::string, int> downloads;
  // Both sets are read when a download is made, so a change affects later requests and not those
  // already handed out.
  std::set<std::string> failingUrls;
  std::set<std::string> heldUrls;
  std::map<std::string, std::shared_ptr<ScriptedPictureRequest>> held;
};

}  // namespace peelora::test
