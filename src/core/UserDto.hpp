#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/PointsDto.hpp"
#include "core/RecordField.hpp"

namespace peelora {

// A player as the backend knows it. A list is never null here: "no list" and an empty list are
// the same empty vector, which is how every reader treats a missing list anyway.
struct UserDto {
  std::optional<std::string> username;
  std::vector<PointsDto> weeklyPoints;
  int64_t currentWeeklyPoints = 0;
  int64_t lastWeeklyPosition = -1;
  int64_t lastWeeklyVersion = -1;
  bool isPremium = false;

  UserDto() = default;
  explicit UserDto(std::optional<std::string> username) : username(std::move(username)) {}
  virtual ~UserDto() = default;

  static constexpr auto fields() {
    return std::tuple{
        RecordField<UserDto, std::optional<std::string>>{"username", &UserDto::username},
        RecordField<UserDto, std::vector<PointsDto>>{"weeklyPoints", &UserDto::weeklyPoints},
        RecordField<UserDto, int64_t>{"currentWeeklyPoints", &UserDto::currentWeeklyPoints},
        RecordField<UserDto, int64_t>{"lastWeeklyPosition", &UserDto::lastWeeklyPosition},
        RecordField<UserDto, int64_t>{"lastWeeklyVersion", &UserDto::lastWeeklyVersion},
        RecordField<UserDto, bool>{"isPremium", &UserDto::isPremium}};
  }
};

using UserPtr = std::shared_ptr<const UserDto>;
using UserList = std::vector<UserPtr>;

}  // namespace peelora
