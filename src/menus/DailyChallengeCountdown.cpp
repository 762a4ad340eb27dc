#include "menus/DailyChallengeCountdown.hpp"

namespace peelora {

namespace {
constexpr const char* COUNTDOWN_PREFIX = "New daily challenge starts in: \n";
}

std::string DailyChallengeCountdown::tick() {
  currentDateTimeFromServer += 1;
  return textFor(newDailyChallengeStart - currentDateTimeFromServer);
}

DailyChallengeCountdown::Parts DailyChallengeCountdown::partsOf(int64_t remainingSeconds) {
  // C++ division and remainder truncate toward zero, which is the rounding wanted for every part.
  return Parts{(remainingSeconds / 3600) % 24, (remainingSeconds / 60) % 60, remainingSeconds % 60};
}

std::string DailyChallengeCountdown::textFor(int64_t remainingSeconds) {
  const Parts parts = partsOf(remainingSeconds);
  return std::string(COUNTDOWN_PREFIX) + std::to_string(parts.hours) + "h " + std::to_string(parts.minutes) + "m " +
         std::to_string(parts.seconds) + "s";
}

}  // namespace peelora
