/*
 * Answers the two weekly top lists and keeps the cached data behind them in step with new points.
 * The running week's list is filled through the loader made here, and noteWeeklyPoints passes each
 * reported write on to the caches. Last week's list is built by buildList when its cache asks for
 * it. The caller's own points are added to the running week's reply separately, either at once or
 * from a store lookup that finishes later.
 */
#include "server/functions/LeaderboardFunctions.hpp"

#include "server/domain/Calendar.hpp"
#include "server/domain/UserJson.hpp"
#include "server/functions/FunctionError.hpp"

namespace peelora::server {

void LeaderboardFunctions::registerIn(FunctionRegistry& registry, BackendContext& context) {
  registry.add("weeklyTop100", FunctionRegistry::LaterHandler([&context](const Arguments& a, FunctionRegistry::Reply reply) {
                 weeklyTop100(context, a, std::move(reply));
               }));
  registry.add("previousWeekTopUsers", [&context](const Arguments&) { return previousWeekTopUsers(context); }, false);
}

int64_t LeaderboardFunctions::runningPoints(const std::vector<WeekPoints>& history, int64_t runningWeek) {
  for (const WeekPoints& points : history) {
    if (points.week == runningWeek) return points.points;
  }
  // A player without an entry for the running week has no points in it yet.
  return 0;
}

// The loader keeps references to both arguments, so they must outlive whatever holds it.
RunningWeekTop::Loader LeaderboardFunctions::runningWeekLoader(Store& store, FinishedWeeks& finishedWeeks) {
  return [&store, &finishedWeeks](int64_t week, int64_t nowSeconds) {
    std::vector<RankedPlayer> top = store.weeklyTop(week, BackendRules::TOP_LIST_SIZE);
    std::vector<int64_t> ids;
    for (const RankedPlayer& player : top) ids.push_back(player.userId);
    // One lookup fetches the histories of the whole list, instead of one query for each of up to
    // 100 players.
    auto history = store.weeklyHistory(ids);
    std::vector<RunningWeekTop::Player> players;
    for (RankedPlayer& player : top) {
      auto lastPlace = finishedWeeks.lastTop100(player.userId, history[player.userId], week, nowSeconds);
      // The name is moved out of top, so top's names must not be read after this loop.
      players.push_back({player.userId, std::move(player.username), player.isPremium, lastPlace, player.points,
                         player.reachedAtMillis});
    }
    return players;
  };
}

void LeaderboardFunctions::noteWeeklyPoints(BackendContext& context, const std::string& deviceId, int64_t userId,
                                            int64_t week, int64_t weeklyPoints, int64_t nowMillis) {
  context.runningWeekPoints.noteWrite(userId, week, weeklyPoints);
  // Last week's list also shows each player's points of the running week, so a write now can make
  // its cached text out of date.
  context.previousWeekTop.noteWrite(userId);
  int64_t nowSeconds = Clock::floorDiv(nowMillis, 1000);
  // The function passed along fetches what the write itself does not carry: name, premium flag and
  // last place. Id, points and time are in the first argument, so the player returned leaves them
  // unset.
  context.runningWeekTop.noteWrite({week, userId, weeklyPoints, nowMillis}, [&] {
    auto user = context.store.userByDeviceId(deviceId);
    if (!user) throw FunctionError::notFound("no account for this device id");
    auto history = context.store.weeklyHistory({userId});
    RunningWeekTop::Player player;
    player.username = user->username;
    player.isPremium = user->isPremium;
    player.lastPlace = context.finishedWeeks.lastTop100(userId, history[userId], week, nowSeconds);
    return player;
  });
}

// Two weeks meet in each entry: listWeek gives the points the list is ranked by, runningWeek the
// player's current points. For last week's list in week 2900 these are 2899 and 2900.
TopListCache::Built LeaderboardFunctions::buildList(BackendContext& context, const std::vector<RankedPlayer>& top,
                                                    int64_t listWeek, int64_t runningWeek, int64_t nowSeconds) {
  std::vector<int64_t> ids;
  for (const RankedPlayer& player : top) ids.push_back(player.userId);
  auto history = context.store.weeklyHistory(ids);
  TopListCache::Built built;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const RankedPlayer& player : top) {
    const std::vector<WeekPoints>& weeks = history[player.userId];
    auto lastPlace = context.finishedWeeks.lastTop100(player.userId, weeks, runningWeek, nowSeconds);
    list.push_back(UserJson::object(player.username, {WeekPoints{listWeek, player.points}},
                                    runningPoints(weeks, runningWeek), lastPlace, player.isPremium));
    // The ids go along with the text so that the cache can tell whose writes concern this list.
    built.users.insert(player.userId);
  }
  built.json = list.dump();
  return built;
}

void LeaderboardFunctions::weeklyTop100(BackendContext& context, const Arguments& arguments,
                                        FunctionRegistry::Reply reply) {
  // The arguments are read before anything is handed to another thread, as they need not exist
  // once this handler has returned.
  std::string deviceId = arguments.deviceId("userId");
  int64_t now = context.clock.nowSeconds();
  int64_t week = Calendar::week(now);
  auto list = context.runningWeekTop.list(week, now);
  // Builds {"topPlayers":[...],"playerPoints":42} from three parts, with the shared list in the
  // middle, so only the short head and tail are made for each caller.
  auto answer = [list = std::move(list)](int64_t points) {
    return FunctionResult{R"({"topPlayers":)", list, R"(,"playerPoints":)" + std::to_string(points) + "}"};
  };
  auto userId = context.accounts.userId(deviceId);
  // An unknown device is not refused: it gets the list with 0 points of its own.
  if (!userId) return reply([answer] { return answer(0); });
  if (context.runningWeekPoints.keepsPoints()) {
    // The store is passed as a fallback source of the points, and reply is called before this
    // handler returns.
    int64_t points = context.runningWeekPoints.points(*userId, week, [&] { return context.store.weeklyPoints(*userId, week); });
    return reply([answer, points] { return answer(points); });
  }
  // Beside other servers the player's points are read from the store, after this call arrived;
  // the HTTP thread serves its other connections meanwhile.
  // The answer is called once, so what it holds moves on rather than being copied on the
  // lookups' thread (the shared list's count is touched by every read).
  context.store.lookUpWeeklyPoints(
      *userId, week,
      [answer = std::move(answer), reply = std::move(reply)](int64_t points, std::exception_ptr failure) mutable {
        // A failed lookup is carried into the result function and rethrown there, so it surfaces
        // where the reply is produced and not on the lookup's thread.
        reply([answer = std::move(answer), points, failure] {
          if (failure) std::rethrow_exception(failure);
          return answer(points);
        });
      });
}

std::string LeaderboardFunctions::previousWeekTopUsers(BackendContext& context) {
  int64_t now = context.clock.nowSeconds();
  int64_t week = Calendar::week(now);
  // The build function captures local variables by reference, so it is valid only during this
  // call. The list is keyed by week - 1, so a new week asks for a different list.
  auto list = context.previousWeekTop.get(week - 1, [&] {
    // buildList takes top by reference, so it is called in the same expression that obtains the
    // finished week, which keeps the returned pointer alive until the list is built.
    return buildList(context, context.finishedWeeks.week(week - 1, now)->top, week - 1, week, now);
  });
  return R"({"topPlayers":)" + *list + "}";
}

}  // namespace peelora::server
