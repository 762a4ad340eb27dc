#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace peelora::server {

// Each player's points in the running week, kept by the writes of this process and read from the
// store on first use, so that a player asking for the top list costs no store query. A player's
// points only grow within a week, so a value read from the store never replaces a larger one that
// a write left meanwhile.
//
// A player's own points are never stale, so the values are kept only by a process that makes
// every write (onlyWriter); beside other server processes over the same database each call reads
// the store. The values are split over shards by user id, each with its own lock and its share of
// the bound; a full shard is emptied on its own.
class RunningWeekPoints {
 public:
  RunningWeekPoints(bool onlyWriter, size_t capacity);

  // The user's points in the week; load() reads them from the store when they are not known.
  int64_t points(int64_t userId, int64_t week, const std::function<int64_t()>& load);
  // After a committed write: the user's points in the week as the store returned them.
  void noteWrite(int64_t userId, int64_t week, int64_t points);

 private:
  static constexpr size_t SHARDS = 64;
  struct Shard {
    std::mutex mutex;
    int64_t week = 0;
    std::unordered_map<int64_t, int64_t> known;  // user id -> points
  };

  // Under the shard's lock: false for a week before the shard's (it is not kept).
  static bool useWeek(Shard& shard, int64_t week);
  void keep(Shard& shard, int64_t userId, int64_t points) const;

  bool onlyWriter_;
  size_t shardCapacity_;
  std::array<Shard, SHARDS> shards_;
};

}  // namespace peelora::server
