#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "server/store/StoreRecords.hpp"

namespace peelora::server {

// Point writes gathered like a group commit, in lanes: each lane applies one group at a time, on a
// thread of its own, and the writes asked while it is applied make the lane's next group. The
// database then does the work of a statement and of a commit once a group instead of once a write,
// and the lanes keep several of its processes busy (with one lane every write waited for one
// backend's turn: 4,000-6,000 writes a second against 13,000 written one by one). A player's
// writes always go to the same lane, so they are applied in the order asked and two lanes never
// wait for each other's rows. A write is answered only after its group is committed, so every
// answered write is durable.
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

  // lanes: how many groups may be applied at the same time (at least 1).
  explicit PostgresPointsWrites(Apply apply, int lanes = 1);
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
  struct Lane {
    std::mutex mutex;
    std::condition_variable asked;
    std::vector<std::pair<Write, Answer>> waiting;
    bool stopping = false;
    std::thread thread;
  };
  void applyAll(Lane& lane);

  const Apply apply_;
  std::vector<std::unique_ptr<Lane>> lanes_;
};

}  // namespace peelora::server
