#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace peelora::server {

class HttpSession;

// The open connections, so that a stop can reach each of them and wait until all are gone, and
// since when each one waits for a request, so that at the connection cap the longest idle one
// makes room for a new connection.
//
// A connection marks itself idle and busy on every request through its own IdleSince, without
// the tracker's lock; only the rare search for the longest idle one walks all connections.
class HttpSessionTracker {
 public:
  // When a connection began to wait for a request; 0 while it is busy with one.
  class IdleSince {
   public:
    void markIdle() { since_.store(now(), std::memory_order_relaxed); }
    void markBusy() { since_.store(0, std::memory_order_relaxed); }

   private:
    friend class HttpSessionTracker;
    static int64_t now() { return std::chrono::steady_clock::now().time_since_epoch().count() + 1; }
    std::atomic<int64_t> since_{0};
  };

  // The session is idle from now on (a new connection can make room at once, before its thread ran).
  void add(HttpSession* session, std::weak_ptr<HttpSession> handle, IdleSince& idle);
  void remove(HttpSession* session);
  std::size_t size();
  // Marks the longest idle session busy and returns it; null when none is idle.
  std::shared_ptr<HttpSession> takeLongestIdle();
  std::vector<std::shared_ptr<HttpSession>> live();
  // True when every session ended before the deadline.
  template <class TimePoint>
  bool waitUntilEmpty(TimePoint deadline) {
    std::unique_lock lock(mutex_);
    return empty_.wait_until(lock, deadline, [this] { return sessions_.empty(); });
  }

 private:
  struct Entry {
    std::weak_ptr<HttpSession> handle;
    IdleSince* idle = nullptr;
  };

  std::mutex mutex_;
  std::condition_variable empty_;
  std::unordered_map<HttpSession*, Entry> sessions_;
};

}  // namespace peelora::server
