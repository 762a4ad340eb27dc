#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/services/AnalyticsParameter.hpp"

namespace peelora {

// Analytics events with named parameters, a user id, user properties and a collection switch.
// While collection is off nothing is recorded or sent. Main thread.
class AnalyticsClient {
 public:
  // The predefined login event.
  static constexpr const char* EVENT_LOGIN = "login";

  virtual ~AnalyticsClient() = default;

  virtual void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) = 0;
  void logLoginEvent() { logEvent(EVENT_LOGIN); }
  virtual void setUserId(const std::string& userId) = 0;
  virtual void setUserProperty(const std::string& name, const std::string& value) = 0;
  // On by default.
  virtual void setAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual bool isAnalyticsCollectionEnabled() const = 0;
  // Sends what is batched now (the real client also does this on an interval and at exit).
  virtual void flush() {}

  static AnalyticsClient& instance();
  static void setInstance(std::shared_ptr<AnalyticsClient> client);
};

}  // namespace peelora
