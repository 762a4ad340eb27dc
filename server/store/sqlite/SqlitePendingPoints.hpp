#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "server/store/StoreRecords.hpp"
#include "server/store/sqlite/SqlitePointsRecord.hpp"

namespace peelora::server {

// The effects of point writes that are in the points log but not yet in the SQLite file, per
// player, so that a player's next write and reads see them at once. A player's state for a day
// and a week is read from SQLite on first use (while nothing of theirs is pending) and kept here
// until the writer has applied every record of theirs.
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
  };

  // The player's stripe, locked.
  class Locked {
   public:
    DayState day(int64_t day);
    WeekState week(int64_t week);
    // After the write's record is logged as seq: these are the player's day and week.
    void logged(uint64_t seq, int64_t day, DayState dayState, int64_t week, WeekState weekState);
    // The sequence number of the player's last pending record; 0 when none.
    uint64_t lastSeq() const;

   private:
    friend class SqlitePendingPoints;
    Locked(SqlitePendingPoints& owner, int64_t userId);
    SqlitePendingPoints& owner_;
    int64_t userId_;
    std::unique_lock<std::mutex> lock_;
  };

  explicit SqlitePendingPoints(Loaders loaders);

  Locked lock(int64_t userId);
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

  Stripe& stripeOf(int64_t userId) { return stripes_[static_cast<uint64_t>(userId) % STRIPES]; }
  // read(player) of the player's pending state, with the player's last sequence number.
  template <class Read>
  std::optional<std::pair<int64_t, uint64_t>> pendingValue(int64_t userId, Read read);

  Loaders loaders_;
  std::array<Stripe, STRIPES> stripes_;
};

}  // namespace peelora::server
