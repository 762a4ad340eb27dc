/*
 * Reads the system's wall clock as whole milliseconds since the epoch.
 */
#include "server/SystemClock.hpp"

#include <chrono>

namespace peelora::server {

int64_t SystemClock::nowMillis() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace peelora::server
