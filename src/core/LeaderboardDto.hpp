#pragma once

#include <cstdint>
#include <tuple>

#include "core/UserDto.hpp"

namespace peelora {

// The running weekly challenge: the top list, best first, and this player's own points.
struct LeaderboardDto {
  UserList topPlayers;
  int64_t playerPoints = 0;

  static constexpr auto fields() {
    return std::tuple{RecordField<LeaderboardDto, UserList>{"topPlayers", &LeaderboardDto::topPlayers},
                      RecordField<LeaderboardDto, int64_t>{"playerPoints", &LeaderboardDto::playerPoints}};
  }
};

}  // namespace peelora
