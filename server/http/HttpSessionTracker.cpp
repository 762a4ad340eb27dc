#include "server/http/HttpSessionTracker.hpp"

namespace peelora::server {

void HttpSessionTracker::add(HttpSession* session, std::weak_ptr<HttpSession> handle) {
  std::lock_guard lock(mutex_);
  Entry& entry = sessions_[session];
  entry.handle = std::move(handle);
  // A new connection waits for its first request: it can make room at once, before its thread ran.
  entry.idle = idle_.insert(idle_.end(), session);
  entry.isIdle = true;
}

void HttpSessionTracker::remove(HttpSession* session) {
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(session);
  if (found == sessions_.end()) return;
  unmarkIdle(found->second);
  sessions_.erase(found);
  if (sessions_.empty()) empty_.notify_all();
}

void HttpSessionTracker::markIdle(HttpSession* session) {
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(session);
  if (found == sessions_.end() || found->second.isIdle) return;
  found->second.idle = idle_.insert(idle_.end(), session);
  found->second.isIdle = true;
}

void HttpSessionTracker::markBusy(HttpSession* session) {
  std::lock_guard lock(mutex_);
  if (auto found = sessions_.find(session); found != sessions_.end()) unmarkIdle(found->second);
}

std::size_t HttpSessionTracker::size() {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

std::shared_ptr<HttpSession> HttpSessionTracker::takeLongestIdle() {
  std::lock_guard lock(mutex_);
  while (!idle_.empty()) {
    Entry& entry = sessions_.at(idle_.front());
    unmarkIdle(entry);
    if (auto session = entry.handle.lock()) return session;
  }
  return nullptr;
}

std::vector<std::shared_ptr<HttpSession>> HttpSessionTracker::live() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<HttpSession>> result;
  for (auto& [raw, entry] : sessions_) {
    if (auto session = entry.handle.lock()) result.push_back(std::move(session));
  }
  return result;
}

void HttpSessionTracker::unmarkIdle(Entry& entry) {
  if (!entry.isIdle) return;
  idle_.erase(entry.idle);
  entry.isIdle = false;
}

}  // namespace peelora::server
