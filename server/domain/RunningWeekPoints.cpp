#include "server/domain/RunningWeekPoints.hpp"

#include <algorithm>

namespace peelora::server {

RunningWeekPoints::RunningWeekPoints(std::chrono::milliseconds timeToLive, size_t capacity)
    : timeToLive_(timeToLive), shardCapacity_(std::max<size_t>(1, capacity / SHARDS)) {}

int64_t RunningWeekPoints::steadyMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool RunningWeekPoints::useWeek(Shard& shard, int64_t week) const {
  if (week < shard.week) return false;
  if (week > shard.week) {
    shard.known.clear();
    shard.week = week;
  }
  return true;
}

void RunningWeekPoints::keep(Shard& shard, int64_t userId, int64_t points, int64_t nowMillis) const {
  auto found = shard.known.find(userId);
  if (found != shard.known.end()) {
    found->second = Known{std::max(found->second.points, points), nowMillis};
    return;
  }
  if (shard.known.size() >= shardCapacity_) shard.known.clear();
  shard.known.emplace(userId, Known{points, nowMillis});
}

int64_t RunningWeekPoints::points(int64_t userId, int64_t week, const std::function<int64_t()>& load) {
  Shard& shard = shards_[static_cast<uint64_t>(userId) % SHARDS];
  {
    std::lock_guard lock(shard.mutex);
    if (useWeek(shard, week)) {
      auto found = shard.known.find(userId);
      if (found != shard.known.end() &&
          (timeToLive_.count() == 0 || steadyMillis() - found->second.storedAtMillis < timeToLive_.count())) {
        return found->second.points;
      }
    }
  }
  int64_t loaded = load();
  std::lock_guard lock(shard.mutex);
  if (!useWeek(shard, week)) return loaded;
  keep(shard, userId, loaded, steadyMillis());
  return shard.known.at(userId).points;
}

void RunningWeekPoints::noteWrite(int64_t userId, int64_t week, int64_t points) {
  Shard& shard = shards_[static_cast<uint64_t>(userId) % SHARDS];
  std::lock_guard lock(shard.mutex);
  if (useWeek(shard, week)) keep(shard, userId, points, steadyMillis());
}

}  // namespace peelora::server
