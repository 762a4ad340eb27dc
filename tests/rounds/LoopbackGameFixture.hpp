#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "SceneDriver.hpp"
#include "backend/FreePlayService.hpp"
#include "core/CurrentGame.hpp"
#include "core/ServicesUtils.hpp"
#include "core/SharedData.hpp"
#include "engine/Image.hpp"
#include "menus/MenuScenes.hpp"
#include "menus/PrivacyConsentDialog.hpp"
#include "platform/net/CurlFunctionsClient.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "platform/services/memory/MemoryAnalyticsClient.hpp"
#include "platform/services/memory/MemoryDevice.hpp"
#include "platform/services/memory/MemoryKeyValueStore.hpp"
#include "platform/services/memory/MemoryMobileServices.hpp"
#include "platform/services/memory/MemoryRemoteConfigClient.hpp"
#include "rounds/PictureAttempts.hpp"
#include "rounds/RoundsScenes.hpp"
#include "server/EmbeddedServer.hpp"

namespace peelora::test {

// The game's scenes against the real backend on loopback: a catalogue of real PNG pictures of
// assorted sizes in a temporary folder, the embedded server over it, the real functions client,
// a new device and in-memory stores. Frames run on the test clock; only the network is waited
// for, with a wall-clock limit.
class LoopbackGameFixture : public SceneDriver {
 protected:
  static constexpr int PICTURES = 30;

  static std::string randomUuid() {
    std::random_device random;
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%04x%08x", random(), random() & 0xffff, random() & 0xfff,
                  random() & 0xfff, random() & 0xffff, random());
    return text;
  }

  void SetUp() override {
    SceneDriver::SetUp();
    folder = std::filesystem::temp_directory_path() / ("peelora-e2e-" + randomUuid());
    std::filesystem::create_directories(folder / "images");
    nlohmann::ordered_json pictures = nlohmann::ordered_json::array();
    const char* names[] = {"fox", "owl", "cat", "bee"};
    for (int i = 0; i < PICTURES; ++i) {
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
    device = std::make_shared<MemoryDevice>();
    device->setDeviceId(deviceId);
    Device::setInstance(device);
    store = std::make_shared<MemoryKeyValueStore>();
    KeyValueStore::setInstance(store);
    RemoteConfigClient::setInstance(std::make_shared<MemoryRemoteConfigClient>());
    AnalyticsClient::setInstance(std::make_shared<MemoryAnalyticsClient>());
    MobileServices::setInstance(std::make_shared<MemoryMobileServices>());
    ServicesUtils::setApp(nullptr);
    SharedData::reset();
    CurrentGame::reset();
    FreePlayService::picsCacheL1.clear();
    PictureAttempts::reset();
    PrivacyConsentDialog::reset();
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
    std::filesystem::remove_all(folder, ignored);
  }

  // Frames go on while the network answers; a few real milliseconds a frame keep the game's
  // 15-second loading time-out well away from a loopback round trip. `each` runs after every frame.
  bool runUntil(const std::function<bool()>& done, double wallSeconds = 20.0, const std::function<void()>& each = {}) {
    return runFramesUntil(DT, done, wallSeconds, each);
  }
  // The same with the game clock stopped: however slow the machine, a wait that is only for the
  // network never runs into the game's own time-outs. Only the wall clock limits it.
  bool waitForNetwork(const std::function<bool()>& done, double wallSeconds = 20.0) {
    return runFramesUntil(0.0f, done, wallSeconds, {});
  }
  bool runFramesUntil(float dt, const std::function<bool()>& done, double wallSeconds, const std::function<void()>& each) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Engine::step(dt);
      if (each) each();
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

  std::filesystem::path folder;
  std::unique_ptr<server::EmbeddedServer> backend;
  std::shared_ptr<HttpClient> http;
  std::shared_ptr<MemoryDevice> device;
  std::shared_ptr<MemoryKeyValueStore> store;
  std::string deviceId;
};

}  // namespace peelora::test
