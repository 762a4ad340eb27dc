#pragma once

#include <cstdint>
#include <tuple>

#include "core/RecordField.hpp"

namespace peelora {

// A player's points in one weekly challenge.
struct PointsDto {
  int64_t version = 0;
  int64_t points = 0;

  PointsDto() = default;

  static constexpr auto fields() {
    return std::tuple{RecordField<PointsDto, int64_t>{"version", &PointsDto::version},
                      RecordField<PointsDto, int64_t>{"points", &PointsDto::points}};
  }
};

}  // namespace peelora
