#pragma once

#include <memory>
#include <string>

#include "../rounds/RoundsFixture.hpp"
#include "engine/InputField.hpp"
#include "platform/services/DependencyCheck.hpp"
#include "platform/services/KeyValueStore.hpp"
#include "platform/services/memory/MemoryCrashReporter.hpp"
#include "platform/services/memory/MemoryDependencyCheck.hpp"

namespace peelora::test {

// The menus on the headless engine: the rounds' fixture (scripted backend, in-memory services)
// plus a dependency check and a crash reporter that remember what they were asked.
class MenusFixture : public RoundsFixture {
 protected:
  void SetUp() override {
    RoundsFixture::SetUp();
    dependencies = std::make_shared<MemoryDependencyCheck>();
    DependencyCheck::setInstance(dependencies);
    crashes = std::make_shared<MemoryCrashReporter>();
    CrashReporter::setInstance(crashes);
    store = std::make_shared<MemoryKeyValueStore>();
    KeyValueStore::setInstance(store);
  }

  static nlohmann::json account(const std::string& name, int64_t lastWeeklyVersion = -1,
                                int64_t lastWeeklyPosition = -1) {
    return {{"username", name},
            {"weeklyPoints", nlohmann::json::array()},
            {"currentWeeklyPoints", 0},
            {"lastWeeklyPosition", lastWeeklyPosition},
            {"lastWeeklyVersion", lastWeeklyVersion},
            {"isPremium", false}};
  }

  // Frames, each answering the backend calls made so far, until the scene is `name` (or a limit).
  bool runUntilScene(const std::string& name, int frames = 120) {
    for (int i = 0; i < frames && SceneManager::activeSceneName() != name; ++i) {
      step();
      functions->completePending();
    }
    return SceneManager::activeSceneName() == name;
  }
  // A few frames with the backend answering.
  void settle(int frames = 10) {
    for (int i = 0; i < frames; ++i) {
      step();
      functions->completePending();
    }
  }

  InputField& usernameField() { return *object("Canvas/Card/UsernameField")->getComponent<InputField>(); }
  // Types the name into the form as a player would, then presses the create button.
  void submitName(const std::string& name) {
    pressAt(usernameField().transform().worldRect().centre());
    InputState typing;
    typing.typedText = name;
    step(1, typing);
    press(button("Canvas/Card/CreateUserButton"));
  }
  std::string warningText() { return text("Canvas/Card/Warning").text; }

  std::shared_ptr<MemoryDependencyCheck> dependencies;
  std::shared_ptr<MemoryCrashReporter> crashes;
  std::shared_ptr<MemoryKeyValueStore> store;
};

}  // namespace peelora::test
