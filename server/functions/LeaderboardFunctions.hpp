#pragma once

#include "server/functions/BackendContext.hpp"
#include "server/functions/FunctionRegistry.hpp"

namespace peelora::server {

// "weeklyTop100" and "previousWeekTopUsers". Both lists are served from TopListCache as ready
// JSON text; only the caller's own points are read per call.
class LeaderboardFunctions {
 public:
  static void registerIn(FunctionRegistry& registry, BackendContext& context);

 private:
  static std::string weeklyTop100(BackendContext& context, const Arguments& arguments);
  static std::string previousWeekTopUsers(BackendContext& context);
  // The list's players as user objects; each carries its points of listWeek as its weeklyPoints.
  static TopListCache::Built buildList(BackendContext& context, const std::vector<RankedPlayer>& top, int64_t listWeek,
                                       int64_t runningWeek, int64_t nowSeconds);
};

}  // namespace peelora::server
