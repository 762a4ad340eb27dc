/*
 * Builds the overview reply from the store and keeps it at two levels. get returns a kept reply
 * while it is fresh and otherwise calls read, which gathers the players' totals and one entry per
 * day. activity fetches a day's counts and keeps them for good once the day has settled.
 */
#include "server/console/ConsoleOverview.hpp"

#include <limits>

#include "server/domain/Calendar.hpp"

namespace peelora::server {

DayActivity ConsoleOverview::activity(int64_t day, int64_t nowSeconds) {
  auto read = [&] {
    return context_.store.dayActivity(day, Calendar::dayStart(day) * 1000, Calendar::dayStart(day + 1) * 1000);
  };
  if (nowSeconds < Calendar::dayStart(day + 1) + SETTLE_SECONDS) return read();
  // Time 0 with the largest time to live means a kept value never expires. The memo drops its
  // smallest key first, so the days it drops are the oldest, which have long left the 30-day
  // window.
  return settled_.get(day, 0, std::numeric_limits<int64_t>::max(), read);
}

ConsoleJson::Json ConsoleOverview::get() {
  const int64_t nowMillis = context_.clock.nowMillis();
  // There is only one reply, so the key is always 0.
  return replies_.get(0, nowMillis, TIME_TO_LIVE_MILLIS, [&] { return read(nowMillis); });
}

ConsoleJson::Json ConsoleOverview::read(int64_t nowMillis) {
  const int64_t nowSeconds = Clock::floorDiv(nowMillis, 1000);
  const int64_t today = Calendar::day(nowSeconds);
  const int64_t week = Calendar::week(nowSeconds);
  const int64_t weekFirstDay = Calendar::day(Calendar::weekStart(week));

  ConsoleJson::Json series = ConsoleJson::Json::array();
  DayActivity todays;
  for (int64_t day = today - DAYS + 1; day <= today; ++day) {
    DayActivity counts = activity(day, nowSeconds);
    ConsoleJson::Json entry;
    entry["date"] = ConsoleJson::date(day);
    entry["freePlayGames"] = counts.freePlayGames;
    entry["challengesCompleted"] = counts.challengesCompleted;
    entry["newPlayers"] = counts.newPlayers;
    series.push_back(std::move(entry));
    // Today's counts are kept for the totals below, which spares a second read and keeps them
    // equal to the last entry of the series.
    if (day == today) todays = counts;
  }

  ConsoleJson::Json body;
  body["now"] = nowMillis;
  body["today"] = ConsoleJson::date(today);
  body["week"] = week;
  // The reference is used up before "gamesToday" is added, since a new key can move the members of
  // an ordered_json.
  ConsoleJson::Json& players = body["players"];
  players["total"] = context_.store.userCount();
  players["activeToday"] = context_.store.activePlayers(today, today);
  players["activeThisWeek"] = context_.store.activePlayers(weekFirstDay, today);
  players["newToday"] = todays.newPlayers;
  body["gamesToday"]["freePlay"] = todays.freePlayGames;
  body["gamesToday"]["challenge"] = todays.challengesCompleted;
  body["last30Days"] = std::move(series);
  return body;
}

}  // namespace peelora::server
