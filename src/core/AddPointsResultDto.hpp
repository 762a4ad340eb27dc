/*
 * Holds the status and daily free-play count of a points reply, with a field table for reading it
 * by key.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "core/RecordField.hpp"

namespace peelora {

// The reply to sending a game's points.
struct AddPointsResultDto {
  static constexpr const char* OK_ADDED = "OK_ADDED";
  static constexpr const char* NOT_ALLOWED = "NOT-ALLOWED";

  // Empty when no status was set, which differs from an empty text.
  std::optional<std::string> status;
  int32_t freePlayDailyCount = 0;

  static constexpr auto fields() {
    return std::tuple{
        RecordField<AddPointsResultDto, std::optional<std::string>>{"status", &AddPointsResultDto::status},
        RecordField<AddPointsResultDto, int32_t>{"freePlayDailyCount", &AddPointsResultDto::freePlayDailyCount}};
  }
};

}  // namespace peelora
