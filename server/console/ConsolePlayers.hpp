#pragma once

#include "server/console/ConsoleContext.hpp"
#include "server/console/ConsoleJson.hpp"
#include "server/console/ConsoleQuery.hpp"

namespace peelora::server {

// The players page, by user name only: GET /console/api/players?search= (names starting so) and
// GET /console/api/player?name= (one player's weeks, days, first and last seen).
class ConsolePlayers {
 public:
  // Days with games shown for a player.
  static constexpr int64_t DAYS = 60;

  explicit ConsolePlayers(ConsoleContext& context) : context_(context) {}

  ConsoleJson::Json search(const ConsoleQuery& query);
  ConsoleJson::Json player(const ConsoleQuery& query);

 private:
  ConsoleContext& context_;
};

}  // namespace peelora::server
