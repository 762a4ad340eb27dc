#pragma once

#include "server/console/ConsoleContext.hpp"
#include "server/console/ConsoleJson.hpp"
#include "server/console/ConsoleMemo.hpp"

namespace peelora::server {

// GET /console/api/overview: players, today's games and the last 30 days. The whole reply is kept
// for TIME_TO_LIVE, since counting the week's active players goes through every game of the week.
// A day's counts no longer change once it has been over for a minute (writes begun before midnight
// have landed), so they are read from the store once per process.
class ConsoleOverview {
 public:
  static constexpr int DAYS = 30;
  static constexpr int64_t SETTLE_SECONDS = 60;
  static constexpr int64_t TIME_TO_LIVE_MILLIS = 30 * 1000;

  explicit ConsoleOverview(ConsoleContext& context) : context_(context) {}

  ConsoleJson::Json get();

 private:
  ConsoleJson::Json read(int64_t nowMillis);
  DayActivity activity(int64_t day, int64_t nowSeconds);

  ConsoleContext& context_;
  ConsoleMemo<int, ConsoleJson::Json> replies_;
  ConsoleMemo<int64_t, DayActivity> settled_;
};

}  // namespace peelora::server
