#pragma once

#include <string>

#include "server/console/ConsoleContext.hpp"
#include "server/console/ConsoleJson.hpp"
#include "server/console/ConsoleMemo.hpp"
#include "server/console/ConsoleQuery.hpp"

namespace peelora::server {

// The weeks page: GET /console/api/weeks (the running and the last week, the oldest week) and
// GET /console/api/weeks/{week}/standings (a week's ranking, searchable by name, in pages). The
// number of a week's players is counted along its whole ranking, so it is kept: the running
// week's for TIME_TO_LIVE, a finished week's for good once its last writes have landed.
class ConsoleWeeks {
 public:
  static constexpr int64_t TIME_TO_LIVE_MILLIS = 30 * 1000;

  explicit ConsoleWeeks(ConsoleContext& context) : context_(context) {}

  ConsoleJson::Json summary();
  ConsoleJson::Json standings(const std::string& weekText, const ConsoleQuery& query);

 private:
  int64_t players(int64_t week);

  ConsoleContext& context_;
  ConsoleMemo<int64_t, int64_t> players_;
};

}  // namespace peelora::server
