#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "../shared/LoopbackBackendFixture.hpp"
#include "engine/Image.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "server/AdminSecret.hpp"
#include "server/ManualClock.hpp"
#include "server/Server.hpp"
#include "server/domain/Calendar.hpp"

namespace peelora::test {

// The real peelora-server on loopback with SQLite in a fresh folder, a small bundled catalogue
// (4 free-play pictures of "Animals", 2 challenge pictures of "Places"), the administration
// secret, and a clock the test moves: it starts on a Wednesday at 12:00:30 UTC. The game's clients
// talk to it over HTTP; the device is a memory one whose id a test may switch.
class RealBackendFixture : public LoopbackBackendFixture {
 protected:
  static constexpr const char* SECRET = "5d1c2b3a-4e5f-4a6b-8c7d-9e0f1a2b3c4d-6e5d4c3b-2a19-4087-b6a5-f4e3d2c1b0a9";

  void SetUp() override {
    LoopbackBackendFixture::SetUp();
    nlohmann::ordered_json pictures = nlohmann::ordered_json::array();
    for (int i = 0; i < 6; ++i) {
      Image image(600, 650);
      image.fill(Color{static_cast<uint8_t>(40 * i), 140, 200, 255});
      const std::string relative = "images/p" + std::to_string(i) + ".png";
      ImageDecoder::savePng(image, (folder / relative).string());
      const bool freePlay = i < 4;
      nlohmann::ordered_json picture = {{"category", freePlay ? "Animals" : "Places"}, {"url", relative},
                                        {"shouldBeScaled", false}, {"allowedFreePlay", freePlay},
                                        {"challengeVersion", -1}};
      for (int option = 1; option <= 4; ++option) {
        picture["option" + std::to_string(option)] = {{"name", "Answer " + std::to_string(option)}, {"correct", option == 1}};
      }
      picture["width"] = image.width();
      picture["height"] = image.height();
      pictures.push_back(picture);
    }
    std::ofstream(folder / "catalogue.json") << nlohmann::ordered_json{{"pictures", pictures}}.dump();

    const int64_t week = server::Calendar::week(1'800'000'000);
    clock = std::make_shared<server::ManualClock>((server::Calendar::weekStart(week) + 2 * 86400 + 12 * 3600 + 30) * 1000);
    server::ServerSettings settings;
    settings.http.host = "127.0.0.1";
    settings.http.port = 0;
    settings.http.threads = 2;
    settings.workerThreads = 4;
    settings.database = "sqlite:" + (folder / "backend.sqlite").string();
    settings.catalogueManifest = (folder / "catalogue.json").string();
    backend = std::make_unique<server::Server>(settings, server::AdminSecret(SECRET), clock);
    backend->start();

    connectTo(backend->localUrl());
  }

  void stopBackend() override {
    if (backend) backend->stop();
  }

  // Waits for a backend call whose callbacks complete a promise.
  template <class T>
  static T await(std::future<T> future) {
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      throw std::runtime_error("the backend did not answer");
    }
    return future.get();
  }

  static GameObject* object(const std::string& path) { return SceneManager::find(path, true); }

  std::shared_ptr<server::ManualClock> clock;
  std::unique_ptr<server::Server> backend;
};

}  // namespace peelora::test
