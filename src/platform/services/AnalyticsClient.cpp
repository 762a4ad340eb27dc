#include "platform/services/AnalyticsClient.hpp"

#include "platform/services/MemoryAnalyticsClient.hpp"
#include "platform/services/ServiceSlot.hpp"

namespace peelora {

namespace {
ServiceSlot<AnalyticsClient, MemoryAnalyticsClient>& slot() {
  static ServiceSlot<AnalyticsClient, MemoryAnalyticsClient> s;
  return s;
}
}  // namespace

AnalyticsClient& AnalyticsClient::instance() { return slot().get(); }

void AnalyticsClient::setInstance(std::shared_ptr<AnalyticsClient> service) { slot().set(std::move(service)); }

}  // namespace peelora
