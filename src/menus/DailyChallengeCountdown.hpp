#pragma once

#include <cstdint>
#include <string>

namespace peelora {

// The time left until the next daily challenge, on the backend's clock, advanced by ticks only.
// Times are whole Unix seconds (UTC), so every difference is whole seconds.
class DailyChallengeCountdown {
 public:
  struct Parts {
    int64_t hours;    // whole days dropped: -23..23
    int64_t minutes;  // -59..59
    int64_t seconds;  // -59..59
  };

  void setCurrentDateTimeFromServer(int64_t currentTimestamp) { currentDateTimeFromServer = currentTimestamp; }
  // A daily challenge lasts exactly 24 hours from the start the backend reports.
  void setlastDailyChallangeStart(int64_t lastDailyChallangeTimestamp) {
    newDailyChallengeStart = lastDailyChallangeTimestamp + SECONDS_PER_DAY;
  }

  // One second passes on the backend's clock; returns the line to show.
  std::string tick();

  // Each part is taken toward zero, so a time already past shows negative parts.
  static Parts partsOf(int64_t remainingSeconds);
  static std::string textFor(int64_t remainingSeconds);

  static constexpr int64_t SECONDS_PER_DAY = 24 * 60 * 60;

 private:
  int64_t currentDateTimeFromServer = 0;
  int64_t newDailyChallengeStart = SECONDS_PER_DAY;
};

}  // namespace peelora
