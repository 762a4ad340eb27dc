#include <atomic>
#include <random>

#include "../rounds/LoopbackGameFixture.hpp"
#include "backend/UsersDao.hpp"
#include "core/CurrentGame.hpp"
#include "engine/InputField.hpp"
#include "engine/Text.hpp"

namespace peelora {
namespace {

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

// The menus as a player meets them, against the real backend on loopback: the start-up scene
// of a new and of a known device, the main menu's daily challenge.
class MenusEndToEnd : public test::LoopbackGameFixture {
 protected:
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

  static std::string textOf(const std::string& path) { return SceneManager::find(path, true)->getComponent<Text>()->text; }

  void submitName(const std::string& name) {
    auto* field = SceneManager::find("Canvas/Card/UsernameField")->getComponent<InputField>();
    field->setText(name);
    press(button("Canvas/Card/CreateUserButton"));
  }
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
  // Refused as invalid by the backend: a blank at the end, a control character.
  for (const std::string& refused : {"Blank" + suffix + " ", "Tab\t" + suffix}) {
    submitName(refused);
    ASSERT_TRUE(runUntil([] { return !shown("LoadingScreen"); }));
    EXPECT_EQ(textOf("Canvas/Card/Warning"), "User name must have at least 6 characters") << refused;
  }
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
  ASSERT_TRUE(runUntil([] { return inScene("MainMenu"); }, 20.0,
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
