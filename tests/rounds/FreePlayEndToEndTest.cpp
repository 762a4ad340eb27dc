#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "SceneDriver.hpp"
#include "backend/UsersDao.hpp"
#include "core/CurrentGame.hpp"
#include "engine/InputField.hpp"
#include "engine/Text.hpp"
#include "platform/net/CurlFunctionsClient.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "platform/services/MemoryAnalyticsClient.hpp"
#include "platform/services/MemoryDevice.hpp"
#include "platform/services/MemoryKeyValueStore.hpp"
#include "platform/services/MemoryMobileServices.hpp"
#include "platform/services/MemoryRemoteConfigClient.hpp"
#include "menus/MenuScenes.hpp"
#include "rounds/RoundsScenes.hpp"
#include "server/EmbeddedServer.hpp"

namespace peelora {
namespace {

namespace fs = std::filesystem;

std::string randomUuid() {
  std::random_device random;
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%04x%08x", random(), random() & 0xffff, random() & 0xfff,
                random() & 0xfff, random() & 0xffff, random());
  return text;
}

// A whole free-play game as a player plays it, against the real backend on loopback: a new
// account from the start-up scene, the main menu's free play, five rounds of downloaded pictures scratched and guessed, the final score. The
// frames run on the test clock; only the network is waited for, with a wall-clock limit.
class FreePlayEndToEnd : public test::SceneDriver {
 protected:
  void SetUp() override {
    SceneDriver::SetUp();
    folder = fs::temp_directory_path() / ("peelora-rounds-e2e-" + randomUuid());
    fs::create_directories(folder / "images");
    nlohmann::ordered_json pictures = nlohmann::ordered_json::array();
    const char* names[] = {"fox", "owl", "cat", "bee"};
    for (int i = 0; i < 30; ++i) {
      // Real pictures of assorted sizes, so both fittings run on decoded downloads.
      Image image(500 + 37 * (i % 7), 560 + 53 * (i % 5));
      image.fill(Color{static_cast<uint8_t>(40 * i), 120, static_cast<uint8_t>(255 - 6 * i), 255});
      const std::string relative = "images/p" + std::to_string(i) + ".png";
      ASSERT_TRUE(ImageDecoder::savePng(image, (folder / relative).string()));
      nlohmann::ordered_json picture = {{"category", "Animals"},      {"url", relative},
                                        {"shouldBeScaled", i % 2 == 0}, {"allowedFreePlay", true},
                                        {"challengeVersion", -1}};
      for (int option = 1; option <= 4; ++option) {
        picture["option" + std::to_string(option)] = {{"name", names[(i + option) % 4]}, {"correct", option == 1 + i % 4}};
      }
      picture["width"] = image.width();
      picture["height"] = image.height();
      pictures.push_back(picture);
    }
    std::ofstream(folder / "catalogue.json") << nlohmann::ordered_json{{"pictures", pictures}}.dump();
    backend = server::EmbeddedServer::start((folder / "backend.sqlite").string(), (folder / "catalogue.json").string());
    http = std::make_shared<HttpClient>();
    const std::string base = backend->baseUrl();
    FunctionsClient::setFactory(
        [this, base](const std::string& region) { return std::make_shared<CurlFunctionsClient>(http, base, region); });
    deviceId = randomUuid();
    auto device = std::make_shared<MemoryDevice>();
    device->setDeviceId(deviceId);
    Device::setInstance(device);
    KeyValueStore::setInstance(std::make_shared<MemoryKeyValueStore>());
    RemoteConfigClient::setInstance(std::make_shared<MemoryRemoteConfigClient>());
    AnalyticsClient::setInstance(std::make_shared<MemoryAnalyticsClient>());
    MobileServices::setInstance(std::make_shared<MemoryMobileServices>());
    RoundsScenes::registerScenes();
    MenuScenes::registerScenes();
  }

  void TearDown() override {
    if (HasFailure()) {
      for (const auto& line : Log::captured()) std::cerr << "log: " << line << "\n";
    }
    SceneDriver::TearDown();
    FunctionsClient::setFactory(nullptr);
    http->stop();
    backend->stop();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // Frames go on while the network answers; a few real milliseconds a frame keep the game's
  // 15-second loading time-out well away from a loopback round trip.
  bool runUntil(const std::function<bool()>& done, double wallSeconds = 20.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return true;
  }

  static bool shown(const std::string& path) {
    GameObject* o = SceneManager::find(path, true);
    return o && o->activeInHierarchy();
  }
  static Button& button(const std::string& path) { return *SceneManager::find(path, true)->getComponent<Button>(); }
  static bool inScene(const char* name) { return SceneManager::activeSceneName() == name; }

  fs::path folder;
  std::unique_ptr<server::EmbeddedServer> backend;
  std::shared_ptr<HttpClient> http;
  std::string deviceId;
};

TEST_F(FreePlayEndToEnd, AFiveRoundGameEndsWithItsPointsOnTheBackend) {
  // A new player: the start-up scene's form, a name, the main menu's free play.
  load("CreateUser");
  ASSERT_TRUE(runUntil([] { return !shown("LoadingScreen"); }));
  auto* field = SceneManager::find("Canvas/Card/UsernameField")->getComponent<InputField>();
  field->setText("rounds" + deviceId.substr(0, 8));
  press(button("Canvas/Card/CreateUserButton"));
  ASSERT_TRUE(runUntil([] { return inScene("MainMenu"); }));
  press(button("Canvas/FreePlayButton"));
  int expected = 0;
  for (int round = 1; round <= 5; ++round) {
    auto pictureShown = [round] {
      int loaded = 0;
      for (const auto& line : Log::captured()) loaded += line == "No network problem" ? 1 : 0;
      return inScene("SinglePlayerScene") && loaded == round && !shown("LoadingScreen");
    };
    ASSERT_TRUE(runUntil(pictureShown)) << round;
    ASSERT_NE(CurrentGame::tex, nullptr);
    EXPECT_EQ(CurrentGame::currentRound, round);
    const Rect card = SceneManager::find("Canvas/ScratchCard")->transform().worldRect();
    dragAcross({card.x + 20, card.y + 100 * round}, {card.right() - 20, card.y + 100 * round}, 5);
    const int kept = CurrentGame::currentRoundPoints;
    EXPECT_LE(kept, 10);
    press(button("Canvas/GuessButton"));
    ASSERT_TRUE(inScene("GuessingScene"));
    // Right in three rounds, wrong in two, as a player might.
    int correct = 1;
    const OptionPtr options[] = {CurrentGame::picture->option1, CurrentGame::picture->option2,
                                 CurrentGame::picture->option3, CurrentGame::picture->option4};
    for (int i = 0; i < 4; ++i) {
      if (options[i]->correct) correct = i + 1;
    }
    const int chosen = round <= 3 ? correct : correct % 4 + 1;
    press(button("Canvas/Option" + std::to_string(chosen)));
    if (round <= 3) expected += 10 + kept;
    stepSeconds(1.2f);
    ASSERT_TRUE(shown("Canvas/ButtonNext")) << round;
    EXPECT_EQ(SceneManager::find("Canvas/ButtonNext/Label", true)->getComponent<Text>()->text, round < 5 ? "Next" : "Finish");
    press(button("Canvas/ButtonNext"));
  }
  ASSERT_TRUE(inScene("FinalScoreScene"));
  EXPECT_EQ(CurrentGame::getCurrentPoints(), expected);
  ASSERT_TRUE(runUntil([] { return shown("Canvas/FreePlayCountText"); }));
  EXPECT_EQ(SceneManager::find("Canvas/FreePlayCountText/Text")->getComponent<Text>()->text, "1 of 10");

  std::atomic<int64_t> weekly{-1};
  UsersDao::getUserByDeviceId(
      deviceId, [&weekly](UserPtr user) { weekly = user ? user->currentWeeklyPoints : -2; },
      [&weekly](const FunctionsFailure&) { weekly = -3; });
  ASSERT_TRUE(runUntil([&weekly] { return weekly.load() != -1; }));
  EXPECT_EQ(weekly.load(), expected);
}

}  // namespace
}  // namespace peelora
