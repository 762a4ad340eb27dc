/*
 * Prepares a whole game to test: it writes thirty generated PNGs and a catalogue naming them,
 * starts the server over that catalogue, and empties the game's static state before the scenes are
 * registered. The order matters, because the server is given the catalogue's path and its base URL
 * can be read only once it has started. Derived tests then press buttons and ask which scene is
 * active.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "../shared/LoopbackBackendFixture.hpp"
#include "backend/FreePlayService.hpp"
#include "core/CurrentGame.hpp"
#include "core/ServicesUtils.hpp"
#include "core/SharedData.hpp"
#include "engine/Image.hpp"
#include "menus/MenuScenes.hpp"
#include "menus/PrivacyConsentDialog.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "rounds/PictureAttempts.hpp"
#include "rounds/RoundsScenes.hpp"
#include "server/EmbeddedServer.hpp"

namespace peelora::test {

// The game's scenes against the real backend on loopback: a catalogue of real PNG pictures of
// assorted sizes in the fixture's folder and the embedded server over it.
class LoopbackGameFixture : public LoopbackBackendFixture {
 protected:
  static constexpr int PICTURES = 30;

  void SetUp() override {
    LoopbackBackendFixture::SetUp();
    nlohmann::ordered_json pictures = nlohmann::ordered_json::array();
    const char* names[] = {"fox", "owl", "cat", "bee"};
    for (int i = 0; i < PICTURES; ++i) {
      // Real pictures of assorted sizes, so both fittings run on decoded downloads.
      Image image(500 + 37 * (i % 7), 560 + 53 * (i % 5));
      // The red value wraps at 256, so picture 7 gets 280 - 256 = 24, while blue falls from 255 to
      // 81 at picture 29 and never wraps.
      image.fill(Color{static_cast<uint8_t>(40 * i), 120, static_cast<uint8_t>(255 - 6 * i), 255});
      const std::string relative = "images/p" + std::to_string(i) + ".png";
      // A failed save returns from SetUp at once, which leaves backend null.
      ASSERT_TRUE(ImageDecoder::savePng(image, (folder / relative).string()));
      nlohmann::ordered_json picture = {{"category", "Animals"},      {"url", relative},
                                        {"shouldBeScaled", i % 2 == 0}, {"allowedFreePlay", true},
                                        {"challengeVersion", -1}};
      // The four indices are consecutive modulo 4, so no name appears twice. The correct slot
      // moves with i: picture 2 has option 3 correct, named names[5 % 4], "owl".
      for (int option = 1; option <= 4; ++option) {
        picture["option" + std::to_string(option)] = {{"name", names[(i + option) % 4]}, {"correct", option == 1 + i % 4}};
      }
      picture["width"] = image.width();
      picture["height"] = image.height();
      pictures.push_back(picture);
    }
    // The temporary stream closes at the end of this statement, so the catalogue is complete on
    // disk before the server is started.
    std::ofstream(folder / "catalogue.json") << nlohmann::ordered_json{{"pictures", pictures}}.dump();
    backend = server::EmbeddedServer::start((folder / "backend.sqlite").string(), (folder / "catalogue.json").string());
    connectTo(backend->baseUrl());
    ServicesUtils::setApp(nullptr);
    SharedData::reset();
    CurrentGame::reset();
    FreePlayService::picsCacheL1.clear();
    PictureAttempts::reset();
    PrivacyConsentDialog::reset();
    RoundsScenes::registerScenes();
    MenuScenes::registerScenes();
  }

  void stopBackend() override {
    // The pointer is still null when SetUp ended before the server was started.
    if (backend) backend->stop();
  }

  // The path must lead to an object with a Button, as both lookups are dereferenced directly.
  static Button& button(const std::string& path) { return *SceneManager::find(path, true)->getComponent<Button>(); }
  static bool inScene(const char* name) { return SceneManager::activeSceneName() == name; }

  std::unique_ptr<server::EmbeddedServer> backend;
};

}  // namespace peelora::test
