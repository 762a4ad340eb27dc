#pragma once

#include <tuple>

#include "core/UserDto.hpp"

namespace peelora {

// The previous weekly challenge's top list, best first; entry 0 is the winner.
struct PreviousTopUsersDto {
  UserList topPlayers;

  static constexpr auto fields() {
    return std::tuple{RecordField<PreviousTopUsersDto, UserList>{"topPlayers", &PreviousTopUsersDto::topPlayers}};
  }
};

}  // namespace peelora
