#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/services/RemoteConfigClient.hpp"

namespace peelora {

// The state both remote config clients share: defaults, the last fetched values, the active
// values and the fetch information, behind one mutex (fetches complete on worker threads while
// the main thread reads).
class RemoteConfigCache {
 public:
  void setDefaults(const std::map<std::string, RemoteConfigValue>& defaults);
  RemoteConfigValue getValue(const std::string& key) const;
  RemoteConfigInfo info() const;

  // True when nothing was fetched yet or the last successful fetch is older than maxAge.
  bool isStale(int64_t nowUnixSeconds, int64_t maxAgeSeconds) const;
  void fetchSucceeded(std::map<std::string, std::string> values, int64_t nowUnixSeconds);
  void fetchFailed(FetchFailureReason reason, std::string message);
  bool activate();

  // Persisted form: {"fetched": {...}, "active": {...}, "fetchTime": n, "activated": bool}.
  std::string toJson() const;
  // Restores a persisted form; a damaged text is ignored and returns false.
  bool fromJson(const std::string& text);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, RemoteConfigValue> defaults_;
  std::map<std::string, std::string> fetched_;
  std::map<std::string, std::string> active_;
  bool fetchedActivated_ = true;
  RemoteConfigInfo info_;
};

}  // namespace peelora
