#pragma once

#include <map>
#include <mutex>

#include "server/console/ConsoleContext.hpp"
#include "server/console/ConsoleJson.hpp"

namespace peelora::server {

// GET /console/api/overview: players, today's games and the last 30 days. A day's counts no
// longer change once it has been over for a minute (writes begun before midnight have landed), so
// they are read from the store once per process; only the running day is read every time.
class ConsoleOverview {
 public:
  static constexpr int DAYS = 30;
  static constexpr int64_t SETTLE_SECONDS = 60;

  explicit ConsoleOverview(ConsoleContext& context) : context_(context) {}

  ConsoleJson::Json get();

 private:
  DayActivity activity(int64_t day, int64_t nowSeconds);

  ConsoleContext& context_;
  std::mutex mutex_;
  std::map<int64_t, DayActivity> settled_;
};

}  // namespace peelora::server
