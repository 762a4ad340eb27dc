/*
 * Keeps the open connections in a map under one lock and chooses among them by idle times that the
 * connections change without that lock. A time read during the search may therefore be stale when
 * its entry is claimed, so the claim is a compare-and-exchange that fails if the time changed.
 */
#include "server/http/HttpSessionTracker.hpp"

namespace peelora::server {

void HttpSessionTracker::add(HttpSession* session, std::weak_ptr<HttpSession> handle, IdleSince& idle) {
  idle.markIdle();
  std::lock_guard lock(mutex_);
  sessions_[session] = Entry{std::move(handle), &idle};
}

void HttpSessionTracker::remove(HttpSession* session) {
  std::lock_guard lock(mutex_);
  if (sessions_.erase(session) > 0 && sessions_.empty()) empty_.notify_all();
}

std::size_t HttpSessionTracker::size() {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

std::shared_ptr<HttpSession> HttpSessionTracker::takeLongestIdle() {
  std::lock_guard lock(mutex_);
  for (;;) {
    Entry* longest = nullptr;
    int64_t longestSince = 0;
    for (auto& [raw, entry] : sessions_) {
      int64_t since = entry.idle->since_.load(std::memory_order_relaxed);
      // 0 means busy and is passed over: of the times 50, 20 and 0, the entry with 20 wins.
      if (since != 0 && (longest == nullptr || since < longestSince)) {
        longest = &entry;
        longestSince = since;
      }
    }
    if (longest == nullptr) return nullptr;
    // Taken unless its connection began a request meanwhile; then the next one is looked for.
    if (!longest->idle->since_.compare_exchange_strong(longestSince, 0)) continue;
    // An expired handle yields null here; its since_ is already 0, so the next pass cannot pick it
    // again.
    if (auto session = longest->handle.lock()) return session;
  }
}

std::vector<std::shared_ptr<HttpSession>> HttpSessionTracker::live() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<HttpSession>> result;
  for (auto& [raw, entry] : sessions_) {
    if (auto session = entry.handle.lock()) result.push_back(std::move(session));
  }
  return result;
}

}  // namespace peelora::server
