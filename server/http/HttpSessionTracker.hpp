#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace peelora::server {

class HttpSession;

// The open connections, so that a stop can reach each of them and wait until all are gone.
class HttpSessionTracker {
 public:
  void add(HttpSession* session, std::weak_ptr<HttpSession> handle) {
    std::lock_guard lock(mutex_);
    sessions_[session] = std::move(handle);
  }
  void remove(HttpSession* session) {
    std::lock_guard lock(mutex_);
    sessions_.erase(session);
    if (sessions_.empty()) empty_.notify_all();
  }
  std::vector<std::shared_ptr<HttpSession>> live() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<HttpSession>> result;
    for (auto& [raw, handle] : sessions_) {
      if (auto session = handle.lock()) result.push_back(std::move(session));
    }
    return result;
  }
  // True when every session ended before the deadline.
  template <class TimePoint>
  bool waitUntilEmpty(TimePoint deadline) {
    std::unique_lock lock(mutex_);
    return empty_.wait_until(lock, deadline, [this] { return sessions_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable empty_;
  std::unordered_map<HttpSession*, std::weak_ptr<HttpSession>> sessions_;
};

}  // namespace peelora::server
