#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "server/store/StoreRecords.hpp"

namespace peelora::server {

// Point writes gathered like a group commit: one group is applied at a time, on a thread of its
// own, and the writes asked while it is applied make the next group. The database then does the
// work of a statement and of a commit once a group instead of once a write. A write is answered
// only after its group is committed, so every answered write is durable.
class PostgresPointsWrites {
 public:
  struct Write {
    bool freePlay = true;  // a free-play game, else a daily challenge
    int64_t userId = 0;
    int64_t day = 0;
    int64_t week = 0;
    int64_t points = 0;
    int64_t countedGamesPerDay = 0;  // free play only
    int64_t nowMillis = 0;
  };
  // The outcome of one write, or its failure alone.
  struct Result {
    PointsOutcome outcome;
    std::exception_ptr failure;
  };
  // Applies a group, writes in the order they were asked, and gives one result a write, in the
  // same order. What it throws fails every write of the group.
  using Apply = std::function<std::vector<Result>(const std::vector<Write>&)>;
  // The outcome, or the failure (the outcome is then empty).
  using Answer = std::function<void(const PointsOutcome& outcome, std::exception_ptr failure)>;

  explicit PostgresPointsWrites(Apply apply);
  // Applies and answers every write already asked, then stops.
  ~PostgresPointsWrites();
  PostgresPointsWrites(const PostgresPointsWrites&) = delete;
  PostgresPointsWrites& operator=(const PostgresPointsWrites&) = delete;

  // answer runs on the writes' thread once the write's group is committed, so it must neither
  // wait for another write nor throw (what it throws is dropped).
  void add(const Write& write, Answer answer);
  // Waits until the write's group is committed; throws the write's failure.
  PointsOutcome add(const Write& write);

 private:
  void applyAll();

  const Apply apply_;
  std::mutex mutex_;
  std::condition_variable asked_;
  std::vector<std::pair<Write, Answer>> waiting_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace peelora::server
