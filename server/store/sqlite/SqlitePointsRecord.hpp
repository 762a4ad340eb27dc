#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace peelora::server {

// One point write as the points log keeps it: its outcome, worked out when it was made, so that
// applying it sets values (the day's free-play count, the week's total) instead of adding to them
// and gives the same data however often it is applied.
struct PointsRecord {
  enum class Kind : uint16_t { FREE_PLAY = 1, CHALLENGE = 2 };

  uint64_t seq = 0;
  Kind kind = Kind::FREE_PLAY;
  bool added = false;         // the points counted (free play within the day's limit, a first challenge)
  int64_t userId = 0;
  int64_t day = 0;
  int64_t week = 0;
  int64_t points = 0;         // the points of the game
  int64_t atMillis = 0;
  int64_t freePlayCount = 0;  // the day's free-play games after this write
  int64_t weeklyPoints = 0;   // the week's points after this write

  // Fixed-size records: a damaged one is found by its check sum, and the next starts at a known place.
  static constexpr size_t BYTES = 80;
  using Bytes = std::array<unsigned char, BYTES>;

  Bytes encode() const;
  // nullopt when the bytes are no intact record (a torn or damaged write).
  static std::optional<PointsRecord> decode(const unsigned char* bytes);
};

}  // namespace peelora::server
