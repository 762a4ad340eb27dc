#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "../rounds/SceneDriver.hpp"
#include "platform/net/CurlFunctionsClient.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/services/memory/MemoryAnalyticsClient.hpp"
#include "platform/services/memory/MemoryDevice.hpp"
#include "platform/services/memory/MemoryKeyValueStore.hpp"
#include "platform/services/memory/MemoryMobileServices.hpp"
#include "platform/services/memory/MemoryRemoteConfigClient.hpp"

namespace peelora::test {

// The scenes against a backend on loopback over HTTP: a fresh temporary folder for the backend's
// files, the real functions client, a new memory device and in-memory stores. A subclass starts its
// backend over the folder, hands its address to connectTo(), and stops it in stopBackend(), which
// TearDown calls once the game's clients are done. Frames run on the test clock; only the network
// is waited for, with a wall-clock limit.
class LoopbackBackendFixture : public SceneDriver {
 protected:
  static std::string randomUuid() {
    std::random_device random;
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%04x%08x", random(), random() & 0xffff, random() & 0xfff,
                  random() & 0xfff, random() & 0xffff, random());
    return text;
  }

  void SetUp() override {
    SceneDriver::SetUp();
    folder = std::filesystem::temp_directory_path() / ("peelora-loopback-" + randomUuid());
    std::filesystem::create_directories(folder / "images");
  }

  void TearDown() override {
    if (HasFailure()) {
      for (const auto& line : Log::captured()) std::cerr << "log: " << line << "\n";
    }
    SceneDriver::TearDown();
    FunctionsClient::setFactory(nullptr);
    // A SetUp that failed early has no clients and no backend to stop.
    if (http) http->stop();
    stopBackend();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  virtual void stopBackend() = 0;

  // The game's functions client talks to the backend at baseUrl; the device gets a new id.
  void connectTo(const std::string& baseUrl) {
    http = std::make_shared<HttpClient>();
    FunctionsClient::setFactory(
        [this, baseUrl](const std::string& region) { return std::make_shared<CurlFunctionsClient>(http, baseUrl, region); });
    deviceId = randomUuid();
    device = std::make_shared<MemoryDevice>();
    device->setDeviceId(deviceId);
    Device::setInstance(device);
    store = std::make_shared<MemoryKeyValueStore>();
    KeyValueStore::setInstance(store);
    RemoteConfigClient::setInstance(std::make_shared<MemoryRemoteConfigClient>());
    AnalyticsClient::setInstance(std::make_shared<MemoryAnalyticsClient>());
    MobileServices::setInstance(std::make_shared<MemoryMobileServices>());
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

  std::filesystem::path folder;
  std::shared_ptr<HttpClient> http;
  std::shared_ptr<MemoryDevice> device;
  std::shared_ptr<MemoryKeyValueStore> store;
  std::string deviceId;
};

}  // namespace peelora::test
