#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

namespace peelora::server {

// The serialised "topPlayers" array of a finished week, kept for a short time. Its ranking is
// final, but each entry shows the player's points in the running week, so a local write of a
// listed player drops it at once; the time limit covers writes made by other server processes
// sharing the database. Only one caller rebuilds at a time; the others wait for its result, or,
// when the old list merely aged, are served the old list until the new one is in.
class TopListCache {
 public:
  struct Built {
    std::string json;
    std::unordered_set<int64_t> users;
  };

  explicit TopListCache(std::chrono::milliseconds timeToLive) : timeToLive_(timeToLive) {}

  std::shared_ptr<const std::string> get(int64_t week, const std::function<Built()>& build);
  // After a committed write that changed the user's points in the running week.
  void noteWrite(int64_t userId);

 private:
  struct Entry {
    int64_t week = 0;
    uint64_t generation = 0;
    std::chrono::steady_clock::time_point builtAt;
    std::shared_ptr<const std::string> json;
    std::unordered_set<int64_t> users;
  };

  std::shared_ptr<const std::string> fresh(int64_t week);
  std::shared_ptr<const std::string> aged(int64_t week);

  std::chrono::milliseconds timeToLive_;
  std::mutex mutex_;
  std::mutex buildMutex_;
  std::shared_ptr<const Entry> entry_;
  uint64_t generation_ = 0;
};

}  // namespace peelora::server
