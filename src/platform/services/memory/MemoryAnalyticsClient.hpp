#pragma once

#include <map>
#include <mutex>

#include "platform/services/AnalyticsClient.hpp"

namespace peelora {

// Test double of AnalyticsClient: keeps the events it would send (none while collection is off).
class MemoryAnalyticsClient : public AnalyticsClient {
 public:
  struct Event {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
    std::string userId;  // the user id set when the event was logged
  };

  void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) override;
  void setUserId(const std::string& userId) override;
  void setUserProperty(const std::string& name, const std::string& value) override;
  void setAnalyticsCollectionEnabled(bool enabled) override;
  bool isAnalyticsCollectionEnabled() const override;

  std::vector<Event> events() const;
  // Events of one name, in the order logged.
  std::vector<Event> events(const std::string& name) const;
  std::string userId() const;
  // The property's value, or "" when never set.
  std::string userProperty(const std::string& name) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::string userId_;
  std::map<std::string, std::string> properties_;
  bool enabled_ = true;
};

}  // namespace peelora
