#pragma once

#include <cstdint>
#include <string>

namespace peelora {

// The countdown line to the end of the weekly challenge. Each part is truncated toward zero, so a
// week already over shows negative parts (90 minutes past the end: 0 d., -1 h, -30 min).
class WeeklyCountdown {
 public:
  struct Parts {
    int64_t days;
    int64_t hours;    // -23..23
    int64_t minutes;  // -59..59
  };

  static Parts partsOf(double remainingSeconds);
  // "Ends in {0} d. {1} h {2} min"
  static std::string textFor(double remainingSeconds);
};

}  // namespace peelora
