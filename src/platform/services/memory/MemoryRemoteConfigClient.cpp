/*
 * Simulates a remote config service on top of a RemoteConfigCache. A fetch asks the cache whether
 * its values are stale on the test clock, and only then hands it the service's values or a
 * failure. Activation and lookups go straight to the cache.
 */
#include "platform/services/memory/MemoryRemoteConfigClient.hpp"

namespace peelora {

void MemoryRemoteConfigClient::setDefaults(const std::map<std::string, RemoteConfigValue>& defaults) {
  cache_.setDefaults(defaults);
}

void MemoryRemoteConfigClient::fetch(std::chrono::seconds cacheExpiration,
                                     std::function<void(bool)> onComplete) {
  ++fetchCalls_;
  bool contact = false;
  bool failing = false;
  int64_t now = 0;
  std::map<std::string, std::string> values;
  {
    // Takes one consistent snapshot, so the time stored with the values is the one the staleness
    // check used even if advanceClock() runs meanwhile; the callback later runs without this lock.
    std::lock_guard lock(mutex_);
    lastExpiration_ = cacheExpiration;
    now = now_;
    contact = cache_.isStale(now_, cacheExpiration.count());
    failing = failing_;
    values = service_;
  }
  // Stays true when the cache is still fresh, so even a failing service reports success if it was
  // not contacted.
  bool ok = true;
  if (contact) {
    ++serviceRequests_;
    if (failing) {
      cache_.fetchFailed(FetchFailureReason::Error, "The service is failing (test)");
      ok = false;
    } else {
      cache_.fetchSucceeded(std::move(values), now);
    }
  }
  if (onComplete) {
    onComplete(ok);
  }
}

bool MemoryRemoteConfigClient::activate() { return cache_.activate(); }

RemoteConfigValue MemoryRemoteConfigClient::getValue(const std::string& key) const {
  return cache_.getValue(key);
}

RemoteConfigInfo MemoryRemoteConfigClient::info() const { return cache_.info(); }

void MemoryRemoteConfigClient::setServiceValues(std::map<std::string, std::string> values) {
  std::lock_guard lock(mutex_);
  service_ = std::move(values);
}

void MemoryRemoteConfigClient::setServiceFailing(bool failing) {
  std::lock_guard lock(mutex_);
  failing_ = failing;
}

void MemoryRemoteConfigClient::advanceClock(std::chrono::seconds by) {
  std::lock_guard lock(mutex_);
  // Moves only the test clock: from the initial 1700000000, advancing by 3600 seconds gives
  // 1700003600.
  now_ += by.count();
}

std::chrono::seconds MemoryRemoteConfigClient::lastCacheExpiration() const {
  std::lock_guard lock(mutex_);
  return lastExpiration_;
}

}  // namespace peelora
