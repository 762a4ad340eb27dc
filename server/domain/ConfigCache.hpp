#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Clock.hpp"
#include "server/store/Store.hpp"

namespace peelora::server {

// The operator's configuration values as the backend's rules read them (the points maximum, the
// bundle size), re-read from the store at most once per time-to-live, so a change made with
// `config set` on any process applies within that time without a read on every write.
class ConfigCache {
 public:
  using Values = std::map<std::string, std::string>;
  // A game's points are judged by every configuration in force this long before: a game, and the
  // game's own cache of the configuration (30 minutes), end well within it.
  static constexpr std::chrono::milliseconds JUDGED_HISTORY{3600 * 1000};

  ConfigCache(Store& store, const Clock& clock, std::chrono::milliseconds timeToLive)
      : store_(store), clock_(clock), timeToLive_(timeToLive) {}

  std::shared_ptr<const Values> values();
  // The configuration in force now, then each one that a change within JUDGED_HISTORY replaced.
  // Worked out again only after a read from the store or when a change leaves that time.
  std::shared_ptr<const std::vector<Values>> recentConfigurations();

 private:
  void refresh();

  Store& store_;
  const Clock& clock_;
  std::chrono::milliseconds timeToLive_;
  std::mutex mutex_;
  std::shared_ptr<const Values> values_;
  // The changes of a little more than JUDGED_HISTORY, oldest first, read with values_.
  std::shared_ptr<const std::vector<ConfigChange>> changes_;
  std::chrono::steady_clock::time_point readAt_;
  // recentConfigurations() as last worked out, from values_ as it was then and its newest changes.
  std::shared_ptr<const std::vector<Values>> recent_;
  std::shared_ptr<const Values> recentFrom_;
  size_t recentChanges_ = 0;
};

}  // namespace peelora::server
