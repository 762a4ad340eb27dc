#pragma once

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/AudioUtils.hpp"
#include "core/CurrentGame.hpp"
#include "core/ServicesUtils.hpp"
#include "core/SharedData.hpp"
#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/RecordingAudioPlayer.hpp"
#include "engine/Resources.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneDriver.hpp"
#include "engine/SceneManager.hpp"
#include "platform/services/memory/MemoryCrashReporter.hpp"
#include "platform/services/memory/MemoryDevice.hpp"

namespace peelora::test {

// The engine headless on a 60 fps test clock, a device and crash reporter that remember what they
// were asked, and scenes registered by name whose builds are counted. The game's static state
// starts as in a fresh run.
class SceneFixture : public ::testing::Test {
 protected:
  static void resetStatics() {
    Engine::reset();
    Resources::reset();
    AudioUtils::reset();
    CurrentGame::reset();
    SharedData::reset();
    ServicesUtils::setApp(nullptr);
  }

  void SetUp() override {
    resetStatics();
    audio = std::make_shared<RecordingAudioPlayer>();
    Audio::setPlayer(audio);
    device = std::make_shared<MemoryDevice>();
    Device::setInstance(device);
    crashes = std::make_shared<MemoryCrashReporter>();
    CrashReporter::setInstance(crashes);
    Log::capture();
  }

  void TearDown() override { resetStatics(); }

  // Registers `name`; each build runs `content` and counts.
  void addScene(const std::string& name, std::function<void(Scene&)> content = {}) {
    SceneManager::registerScene(name, [this, name, content](Scene& scene) {
      ++builds[name];
      scene.beginBuild();
      if (content) {
        content(scene);
      }
      scene.endBuild();
    });
  }

  SceneDriver driver;
  std::map<std::string, int> builds;
  std::shared_ptr<RecordingAudioPlayer> audio;
  std::shared_ptr<MemoryDevice> device;
  std::shared_ptr<MemoryCrashReporter> crashes;
};

}  // namespace peelora::test
