#include "server/functions/LeaderboardFunctions.hpp"

#include "server/domain/Calendar.hpp"
#include "server/domain/UserJson.hpp"

namespace peelora::server {

void LeaderboardFunctions::registerIn(FunctionRegistry& registry, BackendContext& context) {
  registry.add("weeklyTop100", [&context](const Arguments& a) { return weeklyTop100(context, a); }, false);
  registry.add("previousWeekTopUsers", [&context](const Arguments&) { return previousWeekTopUsers(context); }, false);
}

TopListCache::Built LeaderboardFunctions::buildList(BackendContext& context, const std::vector<RankedPlayer>& top,
                                                    int64_t listWeek, int64_t runningWeek, int64_t nowSeconds) {
  std::vector<int64_t> ids;
  for (const RankedPlayer& player : top) ids.push_back(player.userId);
  auto history = context.store.weeklyHistory(ids);
  TopListCache::Built built;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const RankedPlayer& player : top) {
    const std::vector<WeekPoints>& weeks = history[player.userId];
    int64_t running = 0;
    for (const WeekPoints& points : weeks) {
      if (points.week == runningWeek) running = points.points;
    }
    auto lastPlace = context.finishedWeeks.lastTop100(player.userId, weeks, runningWeek, nowSeconds);
    list.push_back(UserJson::object(player.username, {WeekPoints{listWeek, player.points}}, running, lastPlace,
                                    player.isPremium));
    built.users.insert(player.userId);
  }
  built.json = list.dump();
  built.full = static_cast<int>(top.size()) >= BackendRules::TOP_LIST_SIZE;
  built.lastPlacePoints = top.empty() ? 0 : top.back().points;
  return built;
}

std::string LeaderboardFunctions::weeklyTop100(BackendContext& context, const Arguments& arguments) {
  std::string deviceId = arguments.deviceId("userId");
  int64_t now = context.clock.nowSeconds();
  int64_t week = Calendar::week(now);
  auto list = context.runningWeekTop.get(week, [&] {
    return buildList(context, context.store.weeklyTop(week, BackendRules::TOP_LIST_SIZE), week, week, now);
  });
  auto userId = context.accounts.userId(deviceId);
  int64_t points = userId ? context.store.weeklyPoints(*userId, week) : 0;
  std::string reply;
  reply.reserve(list->size() + 48);
  reply += R"({"topPlayers":)";
  reply += *list;
  reply += R"(,"playerPoints":)";
  reply += std::to_string(points);
  reply += '}';
  return reply;
}

std::string LeaderboardFunctions::previousWeekTopUsers(BackendContext& context) {
  int64_t now = context.clock.nowSeconds();
  int64_t week = Calendar::week(now);
  auto list = context.previousWeekTop.get(week - 1, [&] {
    return buildList(context, context.finishedWeeks.week(week - 1, now)->top, week - 1, week, now);
  });
  return R"({"topPlayers":)" + *list + "}";
}

}  // namespace peelora::server
