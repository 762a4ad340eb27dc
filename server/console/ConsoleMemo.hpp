#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace peelora::server {

// Values the console's pages read from the store and keep for a while, by key: aggregates over a
// million rows that an operator does not need fresher than that. A value is read again once it
// is older than the time to live asked for (or the clock went back); at most MOST_KEYS are kept,
// the smallest key going first.
template <class Key, class Value>
class ConsoleMemo {
 public:
  static constexpr size_t MOST_KEYS = 64;

  template <class Read>
  Value get(const Key& key, int64_t nowMillis, int64_t timeToLiveMillis, Read&& read) {
    {
      std::lock_guard lock(mutex_);
      auto found = values_.find(key);
      if (found != values_.end() && nowMillis >= found->second.first &&
          nowMillis - found->second.first < timeToLiveMillis) {
        return found->second.second;
      }
    }
    // Read outside the lock: two readers at once both read, and the later one is kept.
    Value fresh = read();
    std::lock_guard lock(mutex_);
    values_[key] = {nowMillis, fresh};
    while (values_.size() > MOST_KEYS) values_.erase(values_.begin());
    return fresh;
  }

 private:
  std::mutex mutex_;
  std::map<Key, std::pair<int64_t, Value>> values_;  // read at, value
};

}  // namespace peelora::server
