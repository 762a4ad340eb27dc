/*
 * Answers the console's two player lookups as JSON: a page of players whose names start with a
 * search text, and one player in detail. Both fold the query's name into a key with
 * ConsoleQuery::nameKey, turn away an empty key before reading the store, and then copy the
 * store's records into the body field by field. Nothing is kept between requests.
 */
#include "server/console/ConsolePlayers.hpp"

#include "server/console/ConsoleError.hpp"
#include "server/domain/Calendar.hpp"

namespace peelora::server {

ConsoleJson::Json ConsolePlayers::search(const ConsoleQuery& query) {
  const std::string key = query.nameKey("search");
  if (key.empty()) throw ConsoleError::badRequest("Give \"search\", the start of a user name");
  const int64_t offset = query.offset();
  const int64_t limit = query.limit();
  StorePage<PlayerSummary> page = context_.store.playersByName(key, offset, limit);
  ConsoleJson::Json body = ConsoleJson::page(page.total, offset, limit);
  // Setting the array before the loop means that a page without players gives [] and not null.
  ConsoleJson::Json& players = body["players"] = ConsoleJson::Json::array();
  for (const PlayerSummary& player : page.items) {
    ConsoleJson::Json entry;
    entry["username"] = player.username;
    entry["isPremium"] = player.isPremium;
    entry["firstSeen"] = player.createdAtMillis;
    players.push_back(std::move(entry));
  }
  return body;
}

ConsoleJson::Json ConsolePlayers::player(const ConsoleQuery& query) {
  const std::string key = query.nameKey("name");
  // An empty key skips the store and ends in the same not-found error as an unknown name, where
  // search answers with a bad request.
  auto player = key.empty() ? std::nullopt : context_.store.playerByNameKey(key);
  if (!player) throw ConsoleError::notFound("No player with this name");

  ConsoleJson::Json body;
  body["username"] = player->username;
  body["isPremium"] = player->isPremium;
  body["firstSeen"] = player->createdAtMillis;
  body["lastSeen"] = context_.store.playerLastSeenMillis(player->id);
  ConsoleJson::Json& weeks = body["weeks"] = ConsoleJson::Json::array();
  auto history = context_.store.weeklyHistory({player->id});
  for (const WeekPoints& points : history[player->id]) {
    ConsoleJson::Json entry;
    entry["week"] = points.week;
    // weekStart counts in seconds, while the other times in this body are milliseconds.
    entry["start"] = Calendar::weekStart(points.week) * 1000;
    entry["points"] = points.points;
    weeks.push_back(std::move(entry));
  }
  ConsoleJson::Json& days = body["days"] = ConsoleJson::Json::array();
  for (const PlayerDay& day : context_.store.playerDays(player->id, DAYS)) {
    ConsoleJson::Json entry;
    entry["date"] = ConsoleJson::date(day.day);
    entry["freePlayGames"] = day.freePlayGames;
    // The store's record holds a yes or no for the day, so this count is 0 or 1.
    entry["challengesCompleted"] = day.challengeCompleted ? 1 : 0;
    days.push_back(std::move(entry));
  }
  return body;
}

}  // namespace peelora::server
