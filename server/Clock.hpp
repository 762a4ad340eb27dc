#pragma once

#include <cstdint>

namespace peelora::server {

// The backend's only source of time. Days, weeks and ranking ties are all derived from it, so
// tests inject a clock they can move across a midnight or a Monday.
class Clock {
 public:
  virtual ~Clock() = default;
  // Unix time in milliseconds (UTC).
  virtual int64_t nowMillis() const = 0;
  int64_t nowSeconds() const { return floorDiv(nowMillis(), 1000); }

  static int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
};

}  // namespace peelora::server
