#pragma once

#include <atomic>

#include "server/Clock.hpp"

namespace peelora::server {

// A clock that only moves when told to; safe to read from the server's threads while a test moves it.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t startMillis) : millis_(startMillis) {}
  int64_t nowMillis() const override { return millis_.load(); }
  void setMillis(int64_t millis) { millis_.store(millis); }
  void advanceMillis(int64_t delta) { millis_.fetch_add(delta); }
  void advanceSeconds(int64_t delta) { millis_.fetch_add(delta * 1000); }

 private:
  std::atomic<int64_t> millis_;
};

}  // namespace peelora::server
