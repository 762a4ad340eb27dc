#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/AddPointsResultDto.hpp"

namespace peelora {

// Sends a finished game's points to the player's weekly total. There is no error path: a failed
// call, an unreadable reply or a status other than "OK_ADDED" / "NOT-ALLOWED" reaches no callback;
// a failed call (a refused score among them) is logged as an error with the backend's reason.
// The callback runs on the thread that completes the call.
class PointsDao {
 public:
  enum class PointsSource : int32_t { GAME_FREE_PLAY = 0, GAME_CHALLENGE = 1, UNKNOWN = 2 };

  // With UNKNOWN nothing is sent and nothing is called.
  static void sendScore(int32_t scoreToSend, PointsSource pointsSource,
                        std::function<void(std::shared_ptr<const AddPointsResultDto>)> successCallback);
  static void sendScore(int32_t scoreToSend, PointsSource pointsSource);
  // "FREE-PLAY", "DAILY-CHALLENGE", anything else "UNKNOWN".
  static std::string toServerParamValue(PointsSource pointsSource);
  static std::string getUserId();
};

}  // namespace peelora
