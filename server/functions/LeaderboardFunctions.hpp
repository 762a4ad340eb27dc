#pragma once

#include "server/functions/BackendContext.hpp"
#include "server/functions/FunctionRegistry.hpp"

namespace peelora::server {

// "weeklyTop100" and "previousWeekTopUsers". Both lists are served as ready JSON text: the
// running week's from RunningWeekTop, patched by every write; last week's from TopListCache.
// The caller's own points come from RunningWeekPoints, or beside other server processes from the
// store, answered when the store has them.
class LeaderboardFunctions {
 public:
  static void registerIn(FunctionRegistry& registry, BackendContext& context);
  // Reads the running week's top list from the store.
  static RunningWeekTop::Loader runningWeekLoader(Store& store, FinishedWeeks& finishedWeeks);
  // After a committed write that raised the points of the player of deviceId to weeklyPoints in
  // the running week, reached at nowMillis: keeps the lists and the player's points in step.
  static void noteWeeklyPoints(BackendContext& context, const std::string& deviceId, int64_t userId, int64_t week,
                               int64_t weeklyPoints, int64_t nowMillis);

 private:
  static void weeklyTop100(BackendContext& context, const Arguments& arguments, FunctionRegistry::Reply reply);
  static std::string previousWeekTopUsers(BackendContext& context);
  // The list's players as user objects; each carries its points of listWeek as its weeklyPoints.
  static TopListCache::Built buildList(BackendContext& context, const std::vector<RankedPlayer>& top, int64_t listWeek,
                                       int64_t runningWeek, int64_t nowSeconds);
  static int64_t runningPoints(const std::vector<WeekPoints>& history, int64_t runningWeek);
};

}  // namespace peelora::server
