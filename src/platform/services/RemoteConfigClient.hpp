#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/services/RemoteConfigValue.hpp"

namespace peelora {

enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };
enum class FetchFailureReason { None, Error, Throttled, Invalid };

struct RemoteConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
  std::string failureMessage;    // one line, for the log; empty unless the last fetch failed
  int64_t fetchTimeUnixSeconds = 0;  // of the last successful fetch; 0 = never
};

// Remote configuration: defaults, fetch with a cache expiration, activate, typed reads.
// Reads answer with the last activated value of a key, else its default, else an empty Static
// value. Every operation may be called from any thread: a fetch completing on a worker while the
// main thread reads is safe.
class RemoteConfigClient {
 public:
  virtual ~RemoteConfigClient() = default;

  virtual void setDefaults(const std::map<std::string, RemoteConfigValue>& defaults) = 0;
  // Contacts the service only when the values fetched last are older than cacheExpiration (or
  // nothing was fetched yet). Returns at once; onComplete(success) runs later on a worker thread.
  // A fetch that was not needed completes with true.
  virtual void fetch(std::chrono::seconds cacheExpiration, std::function<void(bool success)> onComplete) = 0;
  // Makes the fetched values answer the reads; returns true when they were not active yet.
  virtual bool activate() = 0;

  virtual RemoteConfigValue getValue(const std::string& key) const = 0;
  int64_t getInt64(const std::string& key) const { return getValue(key).asInt64(); }
  double getDouble(const std::string& key) const { return getValue(key).asDouble(); }
  bool getBool(const std::string& key) const { return getValue(key).asBool(); }
  std::string getString(const std::string& key) const { return getValue(key).asString(); }

  virtual RemoteConfigInfo info() const = 0;

  static RemoteConfigClient& instance();
  // The installed client itself, for a caller that must know whether it is still the one it saw.
  static std::shared_ptr<RemoteConfigClient> shared();
  static void setInstance(std::shared_ptr<RemoteConfigClient> client);
};

}  // namespace peelora
