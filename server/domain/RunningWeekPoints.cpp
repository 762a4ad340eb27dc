/*
 * Answers with a player's points from a sharded table whose shards each hold one week at a time,
 * and calls load on a miss. Loaded values and noted writes both go through keep, which lets the
 * larger one stand. Without onlyWriter no shards exist, so points and noteWrite return before they
 * reach shardOf.
 */
#include "server/domain/RunningWeekPoints.hpp"

#include <algorithm>

namespace peelora::server {

RunningWeekPoints::RunningWeekPoints(bool onlyWriter, size_t capacity) : onlyWriter_(onlyWriter) {
  if (!onlyWriter_) return;
  for (size_t i = 0; i < SHARDS; ++i) shards_.push_back(std::make_unique<Shard>(std::max<size_t>(1, capacity / SHARDS)));
}

RunningWeekPoints::Shard& RunningWeekPoints::shardOf(int64_t userId) {
  return *shards_[static_cast<uint64_t>(userId) % SHARDS];
}

bool RunningWeekPoints::useWeek(Shard& shard, int64_t week) {
  if (week < shard.week) return false;
  if (week > shard.week) {
    shard.known.clear();
    shard.week = week;
  }
  return true;
}

int64_t RunningWeekPoints::keep(Shard& shard, int64_t userId, int64_t points) {
  // Users 5, 69 and 133 all fall in shard 5; dividing by 64 gives them 0, 1 and 2.
  uint64_t slot = static_cast<uint64_t>(userId) / SHARDS;
  Points& known = shard.known.place(slot, [userId](const Points& entry) { return entry.userId == userId; });
  // The place may still hold another player's entry, whose points must not enter the max below.
  if (known.userId != userId) known = Points{userId, points};
  known.points = std::max(known.points, points);
  return known.points;
}

int64_t RunningWeekPoints::points(int64_t userId, int64_t week, const std::function<int64_t()>& load) {
  if (!onlyWriter_) return load();
  Shard& shard = shardOf(userId);
  {
    std::lock_guard lock(shard.mutex);
    if (useWeek(shard, week)) {
      uint64_t slot = static_cast<uint64_t>(userId) / SHARDS;
      const Points* known = shard.known.find(slot, [userId](const Points& entry) { return entry.userId == userId; });
      if (known != nullptr) return known->points;
    }
  }
  // Loaded without the lock, so a write may be noted meanwhile: with 40 loaded and 55 noted, keep
  // returns 55. The week is tested again because the shard may have moved on.
  int64_t loaded = load();
  std::lock_guard lock(shard.mutex);
  if (!useWeek(shard, week)) return loaded;
  return keep(shard, userId, loaded);
}

void RunningWeekPoints::noteWrite(int64_t userId, int64_t week, int64_t points) {
  if (!onlyWriter_) return;
  Shard& shard = shardOf(userId);
  std::lock_guard lock(shard.mutex);
  if (useWeek(shard, week)) keep(shard, userId, points);
}

}  // namespace peelora::server
