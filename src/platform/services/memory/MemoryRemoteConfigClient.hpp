#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "platform/services/RemoteConfigCache.hpp"
#include "platform/services/RemoteConfigClient.hpp"

namespace peelora {

// Test double of RemoteConfigClient. The "service" holds the values given to setServiceValues();
// fetch() completes at once on the calling thread, contacting the service (counted by
// serviceRequests()) only when the cache expiration has passed on the double's own clock,
// which a test moves with advanceClock().
class MemoryRemoteConfigClient : public RemoteConfigClient {
 public:
  void setDefaults(const std::map<std::string, RemoteConfigValue>& defaults) override;
  void fetch(std::chrono::seconds cacheExpiration, std::function<void(bool success)> onComplete) override;
  bool activate() override;
  RemoteConfigValue getValue(const std::string& key) const override;
  RemoteConfigInfo info() const override;

  void setServiceValues(std::map<std::string, std::string> values);
  // While set, every fetch that contacts the service fails.
  void setServiceFailing(bool failing);
  void advanceClock(std::chrono::seconds by);
  int serviceRequests() const { return serviceRequests_.load(); }
  int fetchCalls() const { return fetchCalls_.load(); }
  std::chrono::seconds lastCacheExpiration() const;

 private:
  RemoteConfigCache cache_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> service_;
  bool failing_ = false;
  int64_t now_ = 1'700'000'000;
  std::chrono::seconds lastExpiration_{0};
  std::atomic<int> serviceRequests_{0};
  std::atomic<int> fetchCalls_{0};
};

}  // namespace peelora
