#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/CreateUserResponse.hpp"
#include "core/UserDto.hpp"
#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/InputField.hpp"
#include "engine/Ref.hpp"
#include "engine/Text.hpp"
#include "platform/net/FunctionsClient.hpp"
#include "platform/services/DependencyCheck.hpp"

namespace peelora {

// The start-up scene's controller: settles the privacy consent, starts the services (dependency
// check, analytics and crash identity), looks up the device's account and, with one, stores the
// player's values and loads "MainMenu"; without one the user-name form is in front of the player.
// Backend and dependency-check completions arrive on worker threads; everything they do to the
// scene, the store or the analytics client is queued on the dispatcher.
class CreateUserSceneManager : public Component {
 public:
  static constexpr int MIN_USERNAME_LENGTH = 6;  // UTF-16 code units
  static constexpr const char* NO_INTERNET = "Error. Check internet connection!";
  static constexpr const char* TOO_SHORT = "User name must have at least 6 characters";
  static constexpr const char* ALREADY_EXISTS = "User with that name already exist";

  Ref<InputField> usernameField;
  Ref<Text> warning;
  Ref<Button> createUserButton;
  Ref<GameObject> loadingScreen;
  bool inEEA = false;

  void start() override;
  void update(float dt) override;

  void checkEEARegionCallback(int result);
  void init();
  void setGlobalUserForDeviceId(const std::string& deviceId);
  void saveUserAndLoadMainMenu(UserPtr userDto);
  void loadingScreenOff();
  void createUser();
  void showWarning(const std::string& message);
  void clearWarning();
  static std::string firstCharToUpper(const std::string& input);

  // The low 32 bits of a 64-bit value, read as a signed integer.
  static int32_t cutTo32Bits(int64_t value);

 private:
  void dependenciesResolved(DependencyStatus status, const std::string& deviceId);
  void servicesReady(const std::string& deviceId);
  void createUserAnswered(const std::shared_ptr<const CreateUserResponse>& response);
  static bool networkReachable();
};

}  // namespace peelora
