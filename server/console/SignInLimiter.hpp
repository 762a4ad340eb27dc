#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace peelora::server {

// Refuses sign-ins after too many wrong secrets: MOST_PER_ADDRESS within a window from one
// client address, or MOST_OVERALL from all of them together, until that window is over. While
// refused, the right secret is refused too, so guessing gains nothing from the answers.
class SignInLimiter {
 public:
  static constexpr int64_t WINDOW_MILLIS = 60 * 1000;
  static constexpr int MOST_PER_ADDRESS = 5;
  static constexpr int MOST_OVERALL = 30;

  // Milliseconds until a sign-in from the address is taken again; 0 when it is taken now.
  int64_t refusedFor(const std::string& address, int64_t nowMillis);
  void noteWrongSecret(const std::string& address, int64_t nowMillis);

 private:
  struct Window {
    int64_t startMillis = 0;
    int failures = 0;
  };
  // The window's failures, restarted once it is over.
  static Window& current(Window& window, int64_t nowMillis);
  static int64_t remaining(const Window& window, int limit, int64_t nowMillis);

  std::mutex mutex_;
  std::unordered_map<std::string, Window> addresses_;
  Window overall_;
};

}  // namespace peelora::server
