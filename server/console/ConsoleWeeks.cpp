/*
 * Builds the summary of the weeks and the standings of one week, both measured against the running
 * week that the clock gives. The number of a week's players goes through the memo in players,
 * while rankings and the winner are read from the store on each request. A search in the standings
 * takes its total from the search result instead of that memo.
 */
#include "server/console/ConsoleWeeks.hpp"

#include <limits>

#include "server/console/ConsoleError.hpp"
#include "server/domain/Calendar.hpp"
#include "server/domain/FinishedWeeks.hpp"

namespace peelora::server {

int64_t ConsoleWeeks::players(int64_t week) {
  const int64_t now = context_.clock.nowMillis();
  // The week ends where the next one starts, and only SETTLE_SECONDS later is its count taken as
  // final. Until then it gets the short lifetime, since a late write could still change it.
  const bool settled = now >= (Calendar::weekStart(week + 1) + FinishedWeeks::SETTLE_SECONDS) * 1000;
  return players_.get(week, now, settled ? std::numeric_limits<int64_t>::max() : TIME_TO_LIVE_MILLIS,
                      [&] { return context_.store.weekPlayers(week); });
}

ConsoleJson::Json ConsoleWeeks::summary() {
  const int64_t running = Calendar::week(context_.clock.nowSeconds());
  ConsoleJson::Json body;
  body["runningWeek"] = ConsoleJson::week(running);
  body["runningWeek"]["players"] = players(running);
  // Offset 0 and limit 1 fetch first place alone.
  std::vector<PlacedPlayer> winner = context_.store.weeklyPage(running - 1, 0, 1);
  ConsoleJson::Json& lastWeek = body["lastWeek"] = ConsoleJson::week(running - 1);
  lastWeek["players"] = players(running - 1);
  // Stays null when last week's ranking is empty; otherwise the first subscript below turns the
  // null into an object.
  lastWeek["winner"] = nullptr;
  if (!winner.empty()) {
    lastWeek["winner"]["username"] = winner.front().player.username;
    lastWeek["winner"]["points"] = winner.front().player.points;
  }
  auto first = context_.store.firstWeek();
  body["firstWeek"] = first ? ConsoleJson::Json(*first) : ConsoleJson::Json(nullptr);
  return body;
}

ConsoleJson::Json ConsoleWeeks::standings(const std::string& weekText, const ConsoleQuery& query) {
  const int64_t running = Calendar::week(context_.clock.nowSeconds());
  // The week arrives as text, so it gets the strict parse of the query numbers: "12x" and an empty
  // text are both refused.
  auto week = ConsoleQuery::parseInteger(weekText);
  if (!week || *week < 0) throw ConsoleError::badRequest("The week must be a whole number");
  if (*week > running) throw ConsoleError::badRequest("Week " + weekText + " lies after the running week");
  const int64_t offset = query.offset();
  const int64_t limit = query.limit();
  const std::string search = query.nameKey("search");
  StorePage<PlacedPlayer> page;
  if (search.empty()) {
    page.total = players(*week);
    page.items = context_.store.weeklyPage(*week, offset, limit);
  } else {
    page = context_.store.weeklySearch(*week, search, offset, limit);
  }

  ConsoleJson::Json body = ConsoleJson::week(*week);
  body["running"] = *week == running;
  // Merges the paging fields into the week's own object, so they stand beside its fields and not
  // in a nested one.
  body.update(ConsoleJson::page(page.total, offset, limit));
  // From here on this name means the array and hides the method players.
  ConsoleJson::Json& players = body["players"] = ConsoleJson::Json::array();
  for (const PlacedPlayer& placed : page.items) {
    ConsoleJson::Json entry;
    entry["place"] = placed.place;
    entry["username"] = placed.player.username;
    entry["points"] = placed.player.points;
    entry["reachedAt"] = placed.player.reachedAtMillis;
    entry["isPremium"] = placed.player.isPremium;
    players.push_back(std::move(entry));
  }
  return body;
}

}  // namespace peelora::server
