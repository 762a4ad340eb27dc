/*
 * Splits the seconds left into days, hours and minutes for display.
 */
#include "leaderboard/WeeklyCountdown.hpp"

#include <cmath>

namespace peelora {

WeeklyCountdown::Parts WeeklyCountdown::partsOf(double remainingSeconds) {
  const auto whole = static_cast<int64_t>(std::trunc(remainingSeconds));
  // 90,061 seconds give 1 day, 1 hour and 1 minute; the odd second is dropped.
  return Parts{whole / 86400, (whole / 3600) % 24, (whole / 60) % 60};
}

std::string WeeklyCountdown::textFor(double remainingSeconds) {
  const Parts p = partsOf(remainingSeconds);
  return "Ends in " + std::to_string(p.days) + " d. " + std::to_string(p.hours) + " h " + std::to_string(p.minutes) +
         " min";
}

}  // namespace peelora
