#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

namespace peelora::server {

// The serialised "topPlayers" array of one week, kept for a short time. Local writes that can
// change the list drop it at once; the time limit covers writes made by other server processes
// sharing the database. Only one caller rebuilds at a time; the others wait for its result, or,
// when the old list merely aged, are served the old list until the new one is in.
class TopListCache {
 public:
  enum class Kind {
    RUNNING_WEEK,   // any player who reaches the list's last place changes it
    FINISHED_WEEK,  // its ranking is final; only the listed players' current points change
  };
  struct Built {
    std::string json;
    std::unordered_set<int64_t> users;
    bool full = false;             // the list holds as many players as it may
    int64_t lastPlacePoints = 0;   // points of its last entry when full
  };

  TopListCache(Kind kind, std::chrono::milliseconds timeToLive) : kind_(kind), timeToLive_(timeToLive) {}

  std::shared_ptr<const std::string> get(int64_t week, const std::function<Built()>& build);
  // After a committed write that left the user with weeklyPoints in the running week.
  void noteWrite(int64_t runningWeek, int64_t userId, int64_t weeklyPoints);

 private:
  struct Entry {
    int64_t week = 0;
    uint64_t generation = 0;
    std::chrono::steady_clock::time_point builtAt;
    std::shared_ptr<const std::string> json;
    std::unordered_set<int64_t> users;
    bool full = false;
    int64_t lastPlacePoints = 0;
  };

  std::shared_ptr<const std::string> fresh(int64_t week);
  std::shared_ptr<const std::string> aged(int64_t week);

  Kind kind_;
  std::chrono::milliseconds timeToLive_;
  std::mutex mutex_;
  std::mutex buildMutex_;
  std::shared_ptr<const Entry> entry_;
  uint64_t generation_ = 0;
};

}  // namespace peelora::server
