#pragma once

#include "server/console/ConsoleContext.hpp"
#include "server/console/ConsoleJson.hpp"
#include "server/console/ConsoleQuery.hpp"

namespace peelora::server {

// The analytics page: events per name per day (GET /console/api/analytics/daily) and the newest
// events with their parameters (GET /console/api/analytics/events), never the device's id.
class ConsoleAnalytics {
 public:
  static constexpr int64_t DEFAULT_DAYS = 30;
  static constexpr int64_t MOST_DAYS = 90;

  explicit ConsoleAnalytics(ConsoleContext& context) : context_(context) {}

  ConsoleJson::Json daily(const ConsoleQuery& query);
  ConsoleJson::Json events(const ConsoleQuery& query);

 private:
  ConsoleContext& context_;
};

}  // namespace peelora::server
