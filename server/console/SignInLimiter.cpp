/*
 * Counts wrong secrets in fixed windows, one for all addresses together and one for each address,
 * under one mutex. The caller asks refusedFor before it checks a secret and reports a failure with
 * noteWrongSecret. A right secret is not reported, so earlier failures count until their window
 * ends.
 */
#include "server/console/SignInLimiter.hpp"

#include <algorithm>

namespace peelora::server {

namespace {

// Addresses whose window is over are forgotten once this many are kept.
constexpr size_t PRUNE_AT = 4096;

}  // namespace

SignInLimiter::Window& SignInLimiter::current(Window& window, int64_t nowMillis) {
  // A window that is over starts anew here, so counts must be read or raised through this method.
  if (nowMillis - window.startMillis >= WINDOW_MILLIS) window = Window{nowMillis, 0};
  return window;
}

int64_t SignInLimiter::remaining(const Window& window, int limit, int64_t nowMillis) {
  if (window.failures < limit) return 0;
  return std::max<int64_t>(0, window.startMillis + WINDOW_MILLIS - nowMillis);
}

int64_t SignInLimiter::refusedFor(const std::string& address, int64_t nowMillis) {
  std::lock_guard lock(mutex_);
  int64_t wait = remaining(current(overall_, nowMillis), MOST_OVERALL, nowMillis);
  if (auto found = addresses_.find(address); found != addresses_.end()) {
    // Both limits have to allow the attempt, so the longer wait holds.
    wait = std::max(wait, remaining(current(found->second, nowMillis), MOST_PER_ADDRESS, nowMillis));
  }
  return wait;
}

void SignInLimiter::noteWrongSecret(const std::string& address, int64_t nowMillis) {
  std::lock_guard lock(mutex_);
  if (addresses_.size() >= PRUNE_AT) {
    std::erase_if(addresses_, [nowMillis](const auto& entry) {
      return nowMillis - entry.second.startMillis >= WINDOW_MILLIS;
    });
  }
  current(overall_, nowMillis).failures++;
  // An address already known keeps its window and count.
  auto [entry, added] = addresses_.try_emplace(address, Window{nowMillis, 0});
  current(entry->second, nowMillis).failures++;
}

}  // namespace peelora::server
