#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace peelora::test {

// Waits in real time (for the network or a worker thread, never for game time) until the
// condition holds or the limit passes; returns the condition's last value.
inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace peelora::test
