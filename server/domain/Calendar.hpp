#pragma once

#include <cstdint>

#include "server/Clock.hpp"

namespace peelora::server {

// Days start at 00:00 UTC and weeks on Monday 00:00 UTC. A day's version is its number since
// 1970-01-01; a week's version its number since Monday 1970-01-05, so consecutive days and weeks
// have consecutive versions.
struct Calendar {
  static constexpr int64_t DAY_SECONDS = 86400;
  static constexpr int64_t WEEK_SECONDS = 7 * DAY_SECONDS;
  static constexpr int64_t FIRST_MONDAY = 4 * DAY_SECONDS;

  static int64_t day(int64_t unixSeconds) { return Clock::floorDiv(unixSeconds, DAY_SECONDS); }
  static int64_t dayStart(int64_t day) { return day * DAY_SECONDS; }
  static int64_t week(int64_t unixSeconds) { return Clock::floorDiv(unixSeconds - FIRST_MONDAY, WEEK_SECONDS); }
  static int64_t weekStart(int64_t week) { return week * WEEK_SECONDS + FIRST_MONDAY; }
};

}  // namespace peelora::server
