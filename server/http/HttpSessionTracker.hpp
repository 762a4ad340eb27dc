#pragma once

#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace peelora::server {

class HttpSession;

// The open connections, so that a stop can reach each of them and wait until all are gone, and
// the ones waiting for a request in the order they became idle, so that at the connection cap the
// longest idle one makes room for a new connection.
class HttpSessionTracker {
 public:
  void add(HttpSession* session, std::weak_ptr<HttpSession> handle);
  void remove(HttpSession* session);
  void markIdle(HttpSession* session);
  void markBusy(HttpSession* session);
  std::size_t size();
  // Takes the longest idle session out of the idle order; null when none is idle.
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
    std::list<HttpSession*>::iterator idle;
    bool isIdle = false;
  };
  void unmarkIdle(Entry& entry);

  std::mutex mutex_;
  std::condition_variable empty_;
  std::unordered_map<HttpSession*, Entry> sessions_;
  std::list<HttpSession*> idle_;  // oldest first
};

}  // namespace peelora::server
