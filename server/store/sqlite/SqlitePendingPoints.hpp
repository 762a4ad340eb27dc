#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/store/StoreRecords.hpp"
#include "server/store/sqlite/SqlitePlayerStates.hpp"
#include "server/store/sqlite/SqlitePointsRecord.hpp"

namespace peelora::server {

// The effects of point writes that are in the points log but not yet in the SQLite file, per
// player, so that a player's next write and reads see them at once. A player's state for a day
// and a week is read from SQLite on first use (while nothing of theirs is pending) and kept here
// until the writer has applied every record of theirs.
//
// Besides, every player's state for the newest day and the newest week written is kept in memory
// (SqlitePlayerStates), so that a write's outcome is worked out without a look into the file. A
// write for a newer day or week starts new tables; a thread of their own fills them from the file
// once every write logged before them is applied, while writes already keep them (a value a write
// has set is newer than the file's, and the file's is final for every player no write has set
// since). Until a table is complete, a player it does not know yet is read from the file.
//
// The players are spread over stripes, each with its own lock; a write holds its player's stripe
// from reading the state to logging its record, so two writes of one player are worked out and
// logged one after the other.
class SqlitePendingPoints {
 public:
  struct DayState {
    int64_t freePlayGames = 0;
    bool challengeDone = false;
  };
  struct WeekState {
    int64_t points = 0;
  };
  // Read from SQLite when the player has nothing pending for the day or week.
  struct Loaders {
    std::function<DayState(int64_t userId, int64_t day)> day;
    std::function<WeekState(int64_t userId, int64_t week)> week;
    // For the tables: until every write logged so far is in the file; the highest account id;
    // the rows of the day or week of the players fromUserId <= id < toUserId.
    std::function<void()> awaitApplied;
    std::function<int64_t()> lastUserId;
    std::function<std::vector<std::pair<int64_t, DayState>>(int64_t day, int64_t fromUserId, int64_t toUserId)> dayRows;
    std::function<std::vector<std::pair<int64_t, WeekState>>(int64_t week, int64_t fromUserId, int64_t toUserId)>
        weekRows;
  };

  // The player's stripe, locked, for a write of the day and week.
  class Locked {
   public:
    DayState day();
    WeekState week();
    // After the write's record is logged as seq: these are the player's day and week.
    void logged(uint64_t seq, DayState dayState, WeekState weekState);
    // The sequence number of the player's last pending record; 0 when none.
    uint64_t lastSeq() const;

   private:
    friend class SqlitePendingPoints;
    Locked(SqlitePendingPoints& owner, int64_t userId, int64_t day, int64_t week);
    SqlitePendingPoints& owner_;
    int64_t userId_;
    int64_t day_;
    int64_t week_;
    std::unique_lock<std::mutex> lock_;
  };

  explicit SqlitePendingPoints(Loaders loaders);
  // Stops filling the tables; before the loaders' store goes.
  ~SqlitePendingPoints();
  void stopFilling();

  Locked lock(int64_t userId, int64_t day, int64_t week);
  // Points were written past the log (players seeded): the tables are read again.
  void forgetTables();
  // The pending value, if the player has one; with the sequence number that must be durable
  // before it is shown.
  std::optional<std::pair<int64_t, uint64_t>> freePlayGames(int64_t userId, int64_t day);
  std::optional<std::pair<int64_t, uint64_t>> weeklyPoints(int64_t userId, int64_t week);
  // The player's pending weeks and their points; the last sequence number, 0 when none.
  uint64_t pendingWeeks(int64_t userId, std::vector<WeekPoints>& weeks);
  // The records are in SQLite: players with nothing newer pending are dropped.
  void applied(const std::vector<PointsRecord>& records);

 private:
  struct PendingDay {
    int64_t day;
    DayState state;
  };
  struct PendingWeek {
    int64_t week;
    WeekState state;
  };
  struct PendingPlayer {
    uint64_t lastSeq = 0;
    std::vector<PendingDay> days;
    std::vector<PendingWeek> weeks;
  };
  struct Stripe {
    std::mutex mutex;
    std::unordered_map<int64_t, PendingPlayer> players;
  };
  static constexpr size_t STRIPES = 256;

  using Table = std::shared_ptr<SqlitePlayerStates> SqlitePendingPoints::*;

  Stripe& stripeOf(int64_t userId) { return stripes_[static_cast<uint64_t>(userId) % STRIPES]; }
  // Starts the tables of a day or week newer than theirs.
  void keepNewest(int64_t day, int64_t week);
  // Replaces tables under every stripe's lock; true when one was replaced.
  template <class Replace>
  bool replaceTables(Replace replace);
  void fillLoop();
  template <class Rows>
  void fill(Table table, const std::shared_ptr<SqlitePlayerStates>& states, Rows rows);
  // read(player) of the player's pending state, with the player's last sequence number.
  template <class Read>
  std::optional<std::pair<int64_t, uint64_t>> pendingValue(int64_t userId, Read read);

  Loaders loaders_;
  std::array<Stripe, STRIPES> stripes_;
  // Read under any stripe's lock, replaced under all of them.
  std::shared_ptr<SqlitePlayerStates> days_;
  std::shared_ptr<SqlitePlayerStates> weeks_;
  std::atomic<int64_t> newestDay_;
  std::atomic<int64_t> newestWeek_;

  std::mutex fillMutex_;
  std::condition_variable fillWake_;
  std::deque<std::pair<Table, std::shared_ptr<SqlitePlayerStates>>> fills_;
  bool stopping_ = false;
  std::thread filler_;
};

}  // namespace peelora::server
