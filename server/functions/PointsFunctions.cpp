#include "server/functions/PointsFunctions.hpp"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "server/domain/Calendar.hpp"
#include "server/domain/ConfigKeys.hpp"
#include "server/functions/FunctionError.hpp"
#include "server/functions/LeaderboardFunctions.hpp"

namespace peelora::server {

namespace {
const char* const FREE_PLAY = "FREE-PLAY";
const char* const DAILY_CHALLENGE = "DAILY-CHALLENGE";

// The operator may set any whole number: the sum and product saturate instead of overflowing.
int64_t saturated(bool positive) {
  return positive ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
int64_t sum(int64_t a, int64_t b) {
  int64_t result = 0;
  return __builtin_add_overflow(a, b, &result) ? saturated(a > 0) : result;
}
int64_t product(int64_t a, int64_t b) {
  int64_t result = 0;
  return __builtin_mul_overflow(a, b, &result) ? saturated((a > 0) == (b > 0)) : result;
}
}  // namespace

void PointsFunctions::registerIn(FunctionRegistry& registry, BackendContext& context) {
  if (context.store.answersPointsLater()) {
    // The store answers once the write is durable, from a thread of its own: the call holds no
    // thread while it waits for the disk.
    registry.add("addPointsToUser", FunctionRegistry::LaterHandler([&context](const Arguments& a, FunctionRegistry::Reply reply) {
                   addPointsToUser(context, a, std::move(reply));
                 }));
  } else {
    // The store answers at once, on the worker thread that waits for the write.
    registry.add("addPointsToUser", FunctionRegistry::Handler([&context](const Arguments& a) {
                   FunctionResult result;
                   addPointsToUser(context, a, [&](const std::function<FunctionResult()>& answer) { result = answer(); });
                   return result;
                 }), true);
  }
  registry.add("getDbMetadata", [&context](const Arguments&) { return getDbMetadata(context); }, false);
}

int64_t PointsFunctions::maximumPoints(const std::map<std::string, std::string>& config, bool freePlay) {
  if (freePlay) {
    return product(ConfigKeys::integer(config, "freePlay_nrOfPicsPerGame"),
                   sum(ConfigKeys::integer(config, "freePlay_points_goodAnswer"),
                       ConfigKeys::integer(config, "freePlay_points_scratching")));
  }
  return product(BackendRules::DAILY_CHALLENGE_PICTURES, sum(ConfigKeys::integer(config, "challenge_points_goodAnswer"),
                                                             ConfigKeys::integer(config, "challenge_points_scratching")));
}

void PointsFunctions::addPointsToUser(BackendContext& context, const Arguments& arguments,
                                      FunctionRegistry::Reply reply) {
  std::string deviceId = arguments.deviceId("userId");
  int64_t points = arguments.integer32("pointsToAdd");
  std::string source = arguments.string("pointsSource");
  bool freePlay = source == FREE_PLAY;
  if (!freePlay && source != DAILY_CHALLENGE) {
    throw FunctionError::invalidArgument("argument \"pointsSource\" must be \"FREE-PLAY\" or \"DAILY-CHALLENGE\"");
  }
  // A change lowering the maximum must not refuse a game played under the higher one: the game
  // may have started before it, or read the configuration from the game's own cache.
  int64_t maximum = std::numeric_limits<int64_t>::min();
  // Held here: a range over *recentConfigurations() would outlive the pointer that keeps it.
  auto configurations = context.config.recentConfigurations();
  for (const ConfigCache::Values& config : *configurations) {
    maximum = std::max(maximum, maximumPoints(config, freePlay));
  }
  if (points < 0 || points > maximum) {
    throw FunctionError::invalidArgument("argument \"pointsToAdd\" must be between 0 and " + std::to_string(maximum));
  }
  int64_t userId = context.requireUser(deviceId);
  int64_t nowMillis = context.clock.nowMillis();
  int64_t now = Clock::floorDiv(nowMillis, 1000);
  int64_t day = Calendar::day(now);
  int64_t week = Calendar::week(now);
  auto written = [&context, deviceId, userId, week, points, nowMillis, reply = std::move(reply)](
                     const PointsOutcome& outcome, std::exception_ptr failure) {
    reply([&context, deviceId, userId, week, points, nowMillis, outcome, failure] {
      if (failure) std::rethrow_exception(failure);
      if (outcome.added && points > 0) {
        LeaderboardFunctions::noteWeeklyPoints(context, deviceId, userId, week, outcome.weeklyPoints, nowMillis);
      }
      return FunctionResult{std::string(R"({"status":")") + (outcome.added ? "OK_ADDED" : "NOT-ALLOWED") +
                                R"(","freePlayDailyCount":)" + std::to_string(outcome.freePlayCount) + "}",
                            nullptr, {}};
    });
  };
  if (freePlay) {
    context.store.addFreePlayGameLater(userId, day, week, points, BackendRules::FREE_PLAY_GAMES_COUNTED_PER_DAY,
                                       nowMillis, std::move(written));
  } else {
    context.store.addChallengePointsLater(userId, day, week, points, nowMillis, std::move(written));
  }
}

std::string PointsFunctions::getDbMetadata(BackendContext& context) {
  int64_t now = context.clock.nowSeconds();
  int64_t week = Calendar::week(now);
  nlohmann::ordered_json reply;
  reply["challengeVersion"] = Calendar::day(now);
  reply["dbTimestamp"] = Clock::floorDiv(context.store.catalogueChangedAtMillis(), 1000);
  reply["currentTimestamp"] = now;
  reply["lastWeeklyChallangeStart"] = Calendar::weekStart(week);
  reply["currentWeeklyChallange"] = week;
  return reply.dump();
}

}  // namespace peelora::server
