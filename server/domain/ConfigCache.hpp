#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/store/Store.hpp"

namespace peelora::server {

// The operator's configuration values as the backend's rules read them (the points maximum, the
// bundle size), re-read from the store at most once per time-to-live, so a change made with
// `config set` on any process applies within that time without a read on every write.
class ConfigCache {
 public:
  ConfigCache(Store& store, std::chrono::milliseconds timeToLive) : store_(store), timeToLive_(timeToLive) {}

  std::shared_ptr<const std::map<std::string, std::string>> values();

 private:
  Store& store_;
  std::chrono::milliseconds timeToLive_;
  std::mutex mutex_;
  std::shared_ptr<const std::map<std::string, std::string>> values_;
  std::chrono::steady_clock::time_point readAt_;
};

}  // namespace peelora::server
