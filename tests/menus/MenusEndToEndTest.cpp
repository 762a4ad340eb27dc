#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "../rounds/SceneDriver.hpp"
#include "backend/UsersDao.hpp"
#include "core/CurrentGame.hpp"
#include "core/GameFlow.hpp"
#include "core/ServicesUtils.hpp"
#include "core/SharedData.hpp"
#include "engine/Canvas.hpp"
#include "engine/Image.hpp"
#include "engine/InputField.hpp"
#include "engine/Text.hpp"
#include "menus/MenuScenes.hpp"
#include "platform/net/CurlFunctionsClient.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "platform/services/MemoryAnalyticsClient.hpp"
#include "platform/services/MemoryDevice.hpp"
#include "platform/services/MemoryKeyValueStore.hpp"
#include "platform/services/MemoryMobileServices.hpp"
#include "platform/services/MemoryRemoteConfigClient.hpp"
#include "rounds/RoundsScenes.hpp"
#include "server/EmbeddedServer.hpp"

namespace peelora {
namespace {

namespace fs = std::filesystem;

std::string randomHex(int digits) {
  std::random_device random;
  std::string text;
  while (static_cast<int>(text.size()) < digits) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", random());
    text += part;
  }
  return text.substr(0, digits);
}

std::string randomUuid() {
  const std::string h = randomHex(32);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-4" + h.substr(13, 3) + "-8" + h.substr(17, 3) + "-" + h.substr(20, 12);
}

// The menus as a player meets them, against the real backend on loopback: the start-up scene
// of a new and of a known device, the main menu's daily challenge. Frames run on the test clock;
// only the network is waited for, with a wall-clock limit.
class MenusEndToEnd : public test::SceneDriver {
 protected:
  void SetUp() override {
    SceneDriver::SetUp();
    folder = fs::temp_directory_path() / ("peelora-menus-e2e-" + randomUuid());
    fs::create_directories(folder / "images");
    nlohmann::ordered_json pictures = nlohmann::ordered_json::array();
    for (int i = 0; i < 12; ++i) {
      Image image(560, 600);
      image.fill(Color{static_cast<uint8_t>(20 * i), 140, 200, 255});
      const std::string relative = "images/p" + std::to_string(i) + ".png";
      ASSERT_TRUE(ImageDecoder::savePng(image, (folder / relative).string()));
      nlohmann::ordered_json picture = {{"category", "Animals"}, {"url", relative}, {"shouldBeScaled", false},
                                        {"allowedFreePlay", true}, {"challengeVersion", -1}};
      const char* names[] = {"fox", "owl", "cat", "bee"};
      for (int option = 1; option <= 4; ++option) {
        picture["option" + std::to_string(option)] = {{"name", names[option - 1]}, {"correct", option == 1}};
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
    device = std::make_shared<MemoryDevice>();
    device->setDeviceId(deviceId);
    Device::setInstance(device);
    store = std::make_shared<MemoryKeyValueStore>();
    KeyValueStore::setInstance(store);
    RemoteConfigClient::setInstance(std::make_shared<MemoryRemoteConfigClient>());
    AnalyticsClient::setInstance(std::make_shared<MemoryAnalyticsClient>());
    MobileServices::setInstance(std::make_shared<MemoryMobileServices>());
    ServicesUtils::setApp(nullptr);
    SharedData::setCurrentUser(nullptr);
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

  // Frames go on while the network answers; `each` runs after every frame.
  bool runUntil(const std::function<bool()>& done, const std::function<void()>& each = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      step();
      if (each) each();
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return true;
  }

  // An account made for a device straight through the backend call.
  void createAccount(const std::string& forDevice, const std::string& name) {
    std::atomic<int> done{0};
    UsersDao::createUserWithUsername(
        forDevice, name,
        [&done](std::shared_ptr<const CreateUserResponse> reply) { done = reply->status == "CREATED" ? 1 : 2; },
        [&done](const FunctionsFailure&) { done = 3; });
    ASSERT_TRUE(runUntil([&done] { return done.load() != 0; }));
    ASSERT_EQ(done.load(), 1);
  }

  static bool shown(const std::string& path) {
    GameObject* o = SceneManager::find(path, true);
    return o && o->activeInHierarchy();
  }
  static bool inScene(const char* name) { return SceneManager::activeSceneName() == name; }
  static Button& button(const std::string& path) { return *SceneManager::find(path, true)->getComponent<Button>(); }
  static std::string textOf(const std::string& path) { return SceneManager::find(path, true)->getComponent<Text>()->text; }

  void submitName(const std::string& name) {
    auto* field = SceneManager::find("Canvas/Card/UsernameField")->getComponent<InputField>();
    field->setText(name);
    press(button("Canvas/Card/CreateUserButton"));
  }

  fs::path folder;
  std::unique_ptr<server::EmbeddedServer> backend;
  std::shared_ptr<HttpClient> http;
  std::shared_ptr<MemoryDevice> device;
  std::shared_ptr<MemoryKeyValueStore> store;
  std::string deviceId;
};

TEST_F(MenusEndToEnd, ANewPlayerFindsTheNameTakenThenChoosesAFreeOneAndLandsInTheMenu) {
  const std::string suffix = randomHex(6);
  createAccount(randomUuid(), "Taken" + suffix);
  load("CreateUser");
  ASSERT_TRUE(runUntil([] { return !shown("LoadingScreen"); }));
  ASSERT_TRUE(inScene("CreateUser"));
  // Typed in lower case; the first letter goes up, and names are unique whatever their case.
  submitName("taken" + suffix);
  ASSERT_TRUE(runUntil([] { return !shown("LoadingScreen"); }));
  EXPECT_EQ(textOf("Canvas/Card/Warning"), "User with that name already exist");
  EXPECT_FALSE(store->hasKey("name"));
  submitName("zoë" + suffix);
  ASSERT_TRUE(runUntil([] { return inScene("MainMenu"); }));
  step();
  EXPECT_EQ(store->getString("name"), "Zoë" + suffix);
  EXPECT_EQ(textOf("Canvas/GreetingText"), "Hello, Zoë" + suffix + "!");
  EXPECT_FALSE(shown("WeeklyDialog"));
}

TEST_F(MenusEndToEnd, ADeviceWithAnAccountNeverSeesTheForm) {
  createAccount(deviceId, "Known" + randomHex(6));
  load("CreateUser");
  bool formSeen = false;
  ASSERT_TRUE(runUntil([] { return inScene("MainMenu"); },
                       [&formSeen] { formSeen = formSeen || (inScene("CreateUser") && !shown("LoadingScreen")); }));
  EXPECT_FALSE(formSeen);
  ASSERT_TRUE(SharedData::getCurrentUser());
  EXPECT_EQ(store->getString("name"), SharedData::getCurrentUser()->username.value_or(""));
}

TEST_F(MenusEndToEnd, TheDailyChallengeOncePlayedIsRefusedWithTheCountdown) {
  createAccount(deviceId, "Daily" + randomHex(6));
  load("CreateUser");
  ASSERT_TRUE(runUntil([] { return inScene("MainMenu"); }));
  press(button("Canvas/ChallengeButton"));
  ASSERT_TRUE(runUntil([] { return inScene("SinglePlayerScene"); }));
  EXPECT_EQ(CurrentGame::gameType, CurrentGame::GameType::CHALLENGE);
  // The first challenge round reports the challenge as played; then the player leaves the game.
  auto marked = [] {
    for (const auto& line : Log::captured()) {
      if (line.rfind("Challenge marked as done", 0) == 0) return true;
    }
    return false;
  };
  ASSERT_TRUE(runUntil(marked));
  pressBackKey();
  press(button("DialogScreen/Panel/ButtonExit"));
  ASSERT_TRUE(runUntil([] { return inScene("MainMenu"); }));
  press(button("Canvas/ChallengeButton"));
  ASSERT_TRUE(runUntil([] { return shown("DialogScreen"); }));
  EXPECT_FALSE(shown("LoadingScreen"));
  stepSeconds(1.2f);
  EXPECT_EQ(textOf("DialogScreen/Panel/AdditionalInfo").rfind("New daily challenge starts in: \n", 0), 0u);
}

}  // namespace
}  // namespace peelora
