#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "server/store/StoreRecords.hpp"

namespace peelora::server {

// Point writes gathered like a group commit: the writes asked while a group is applied make the
// next group, so the database does the work of a statement and of a commit once a group instead of
// once a write. One group is applied at a time while few writes wait, so groups stay large (a
// commit and a statement cost the database about 1 ms of CPU, which groups of two or three
// writes, each in a lane of its own, paid every time in a mixed load). Once CROWD writes wait
// behind the groups being applied another group starts beside them, up to `lanes` groups on
// threads and connections of their own, since under many writes one group at a time left every
// write waiting for one backend's turn (4,000-6,000 writes a second against 13,000). A player's
// write waits while a group holds an earlier write of theirs, so a player's writes are applied in
// the order asked and two groups never wait for each other's rows. A write is answered only after
// its group is committed, so every answered write is durable.
class PostgresPointsWrites {
 public:
  // Writes waiting behind the groups being applied that start one more.
  static constexpr std::size_t CROWD = 16;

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
  // same order. What it throws fails every write of the group. Groups being applied at the same
  // time never share a player.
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
  struct Asked {
    Write write;
    Answer answer;
  };
  void applyAll();
  // Called with mutex_ held.
  bool mayStartGroup() const;
  std::vector<Asked> takeGroup();
  void applyAndAnswer(std::vector<Asked>& group);

  const Apply apply_;
  std::mutex mutex_;
  std::condition_variable asked_;  // a write came, a group ended, or the writes stop
  std::deque<Asked> waiting_;
  std::unordered_set<int64_t> playersApplied_;  // the players of the groups being applied
  int groupsApplied_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> lanes_;
};

}  // namespace peelora::server
