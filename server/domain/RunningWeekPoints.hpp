#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "server/domain/SlotTable.hpp"

namespace peelora::server {

// Each player's points in the running week, kept by the writes of this process and read from the
// store on first use, so that a player asking for the top list costs no store query. A player's
// points only grow within a week, so a value read from the store never replaces a larger one that
// a write left meanwhile.
//
// A player's own points are never stale, so the values are kept only by a process that makes
// every write (onlyWriter); beside other server processes over the same database each call reads
// the store. The values are split over shards by user id, each with its own lock and a table of
// fixed size (SlotTable); a value that loses its place is read from the store again when needed.
class RunningWeekPoints {
 public:
  RunningWeekPoints(bool onlyWriter, size_t capacity);

  // The user's points in the week; load() reads them from the store when they are not known.
  int64_t points(int64_t userId, int64_t week, const std::function<int64_t()>& load);
  // The user's points in the week as the store gave them: after a committed write, or read when the
  // server starts.
  void noteWrite(int64_t userId, int64_t week, int64_t points);
  // False beside other server processes: points() then reads the store on every call.
  bool keepsPoints() const { return onlyWriter_; }

 private:
  static constexpr size_t SHARDS = 64;
  struct Points {
    int64_t userId;  // 0: an empty place (account ids start at 1)
    int64_t points;
  };
  struct Shard {
    explicit Shard(size_t capacity) : known(capacity) {}
    std::mutex mutex;
    int64_t week = 0;
    SlotTable<Points> known;
  };

  Shard& shardOf(int64_t userId);
  // Under the shard's lock: false for a week before the shard's (it is not kept).
  static bool useWeek(Shard& shard, int64_t week);
  // Under the shard's lock: the larger of the known and the given points, now known.
  static int64_t keep(Shard& shard, int64_t userId, int64_t points);

  bool onlyWriter_;
  std::vector<std::unique_ptr<Shard>> shards_;
};

}  // namespace peelora::server
