#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "server/store/ConsoleRecords.hpp"

namespace peelora::server {

// The places in a week's ranking (points descending, then reachedAt, then user id) of players
// listed in ranking order, counted with two kinds of index range instead of numbering every row
// ahead of them: above(low, high), the rows with points in (low, high), and tied(points, from,
// to), the rows with those points whose (reachedAt, userId) lies in [from, to). Each player's
// count goes on from the one before, so the ranges together cover the ranking once, down to the
// last player listed.
struct WeekPlaces {
  struct Key {
    int64_t reachedAt = 0;
    int64_t userId = 0;
  };
  static constexpr int64_t MOST = std::numeric_limits<int64_t>::max();
  static constexpr Key FIRST{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()};
  static constexpr Key LAST{MOST, MOST};

  template <class Above, class Tied>
  static void number(std::vector<PlacedPlayer>& players, Above above, Tied tied) {
    int64_t ahead = 0;  // players ranked before the current one
    const RankedPlayer* previous = nullptr;
    for (PlacedPlayer& placed : players) {
      const RankedPlayer& player = placed.player;
      const Key key{player.reachedAtMillis, player.userId};
      if (previous == nullptr) {
        ahead = above(player.points, MOST) + tied(player.points, FIRST, key);
      } else {
        const Key previousKey{previous->reachedAtMillis, previous->userId};
        if (player.points == previous->points) {
          ahead += tied(player.points, previousKey, key);
        } else {
          ahead += tied(previous->points, previousKey, LAST) + above(player.points, previous->points) +
                   tied(player.points, FIRST, key);
        }
      }
      placed.place = ahead + 1;
      previous = &player;
    }
  }
};

}  // namespace peelora::server
