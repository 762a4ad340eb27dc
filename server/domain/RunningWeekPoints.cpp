#include "server/domain/RunningWeekPoints.hpp"

#include <algorithm>

namespace peelora::server {

RunningWeekPoints::RunningWeekPoints(bool onlyWriter, size_t capacity)
    : onlyWriter_(onlyWriter), shardCapacity_(std::max<size_t>(1, capacity / SHARDS)) {}

bool RunningWeekPoints::useWeek(Shard& shard, int64_t week) {
  if (week < shard.week) return false;
  if (week > shard.week) {
    shard.known.clear();
    shard.week = week;
  }
  return true;
}

void RunningWeekPoints::keep(Shard& shard, int64_t userId, int64_t points) const {
  auto found = shard.known.find(userId);
  if (found != shard.known.end()) {
    found->second = std::max(found->second, points);
    return;
  }
  if (shard.known.size() >= shardCapacity_) shard.known.clear();
  shard.known.emplace(userId, points);
}

int64_t RunningWeekPoints::points(int64_t userId, int64_t week, const std::function<int64_t()>& load) {
  if (!onlyWriter_) return load();
  Shard& shard = shards_[static_cast<uint64_t>(userId) % SHARDS];
  {
    std::lock_guard lock(shard.mutex);
    if (useWeek(shard, week)) {
      if (auto found = shard.known.find(userId); found != shard.known.end()) return found->second;
    }
  }
  int64_t loaded = load();
  std::lock_guard lock(shard.mutex);
  if (!useWeek(shard, week)) return loaded;
  keep(shard, userId, loaded);
  return shard.known.at(userId);
}

void RunningWeekPoints::noteWrite(int64_t userId, int64_t week, int64_t points) {
  if (!onlyWriter_) return;
  Shard& shard = shards_[static_cast<uint64_t>(userId) % SHARDS];
  std::lock_guard lock(shard.mutex);
  if (useWeek(shard, week)) keep(shard, userId, points);
}

}  // namespace peelora::server
