#include "server/console/ConsoleWeeks.hpp"

#include "server/console/ConsoleError.hpp"
#include "server/domain/Calendar.hpp"

namespace peelora::server {

ConsoleJson::Json ConsoleWeeks::summary() {
  const int64_t running = Calendar::week(context_.clock.nowSeconds());
  ConsoleJson::Json body;
  body["runningWeek"] = ConsoleJson::week(running);
  body["runningWeek"]["players"] = context_.store.weeklyStandings(running, "", 0, 0).total;
  StorePage<PlacedPlayer> last = context_.store.weeklyStandings(running - 1, "", 0, 1);
  ConsoleJson::Json& lastWeek = body["lastWeek"] = ConsoleJson::week(running - 1);
  lastWeek["players"] = last.total;
  lastWeek["winner"] = nullptr;
  if (!last.items.empty()) {
    lastWeek["winner"]["username"] = last.items.front().player.username;
    lastWeek["winner"]["points"] = last.items.front().player.points;
  }
  auto first = context_.store.firstWeek();
  body["firstWeek"] = first ? ConsoleJson::Json(*first) : ConsoleJson::Json(nullptr);
  return body;
}

ConsoleJson::Json ConsoleWeeks::standings(const std::string& weekText, const ConsoleQuery& query) {
  const int64_t running = Calendar::week(context_.clock.nowSeconds());
  auto week = ConsoleQuery::parseInteger(weekText);
  if (!week || *week < 0) throw ConsoleError::badRequest("The week must be a whole number");
  if (*week > running) throw ConsoleError::badRequest("Week " + weekText + " lies after the running week");
  const int64_t offset = query.offset();
  const int64_t limit = query.limit();
  StorePage<PlacedPlayer> page =
      context_.store.weeklyStandings(*week, query.nameKey("search"), offset, limit);

  ConsoleJson::Json body = ConsoleJson::week(*week);
  body["running"] = *week == running;
  body.update(ConsoleJson::page(page.total, offset, limit));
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
