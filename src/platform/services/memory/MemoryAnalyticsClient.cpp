/*
 * Records analytics events in memory under one mutex, which also guards the user id, properties
 * and enabled flag. The getters return copies, so a caller can go through a result while other
 * threads keep logging.
 */
#include "platform/services/memory/MemoryAnalyticsClient.hpp"

namespace peelora {

void MemoryAnalyticsClient::logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  std::lock_guard lock(mutex_);
  if (enabled_) {
    // The current user id is stored with the event, so a later setUserId() does not alter it.
    events_.push_back(Event{name, parameters, userId_});
  }
}

void MemoryAnalyticsClient::setUserId(const std::string& userId) {
  std::lock_guard lock(mutex_);
  userId_ = userId;
}

void MemoryAnalyticsClient::setUserProperty(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  properties_[name] = value;
}

void MemoryAnalyticsClient::setAnalyticsCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  // Turning collection off keeps the events recorded so far.
  enabled_ = enabled;
}

bool MemoryAnalyticsClient::isAnalyticsCollectionEnabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

std::vector<MemoryAnalyticsClient::Event> MemoryAnalyticsClient::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<MemoryAnalyticsClient::Event> MemoryAnalyticsClient::events(const std::string& name) const {
  std::lock_guard lock(mutex_);
  std::vector<Event> matching;
  for (const Event& e : events_) {
    if (e.name == name) {
      matching.push_back(e);
    }
  }
  return matching;
}

std::string MemoryAnalyticsClient::userId() const {
  std::lock_guard lock(mutex_);
  return userId_;
}

std::string MemoryAnalyticsClient::userProperty(const std::string& name) const {
  std::lock_guard lock(mutex_);
  // Looking up with find() avoids adding an empty entry for an unknown name.
  auto found = properties_.find(name);
  return found == properties_.end() ? std::string() : found->second;
}

void MemoryAnalyticsClient::clear() {
  std::lock_guard lock(mutex_);
  // Only the events go; the user id, properties and enabled flag stay as they were.
  events_.clear();
}

}  // namespace peelora
