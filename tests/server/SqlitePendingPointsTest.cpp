#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "server/store/sqlite/SqlitePendingPoints.hpp"

namespace peelora::server::testing {

namespace {

constexpr int64_t DAY = 20000;
constexpr int64_t WEEK = 2857;
constexpr int64_t LAST_USER = 200000;  // more than one page of the tables' fill

using DayState = SqlitePendingPoints::DayState;
using WeekState = SqlitePendingPoints::WeekState;

// The file's rows, the reads of single players counted, and the tables' fill held at its start
// (where it waits for the writes logged so far to be applied) until release().
class FakeFile {
 public:
  std::map<std::pair<int64_t, int64_t>, DayState> days;   // (user, day)
  std::map<std::pair<int64_t, int64_t>, int64_t> weeks;   // (user, week)
  std::atomic<int> singleReads{0};

  SqlitePendingPoints::Loaders loaders() {
    return {[this](int64_t userId, int64_t day) {
              ++singleReads;
              auto row = days.find({userId, day});
              return row == days.end() ? DayState{} : row->second;
            },
            [this](int64_t userId, int64_t week) {
              ++singleReads;
              auto row = weeks.find({userId, week});
              return WeekState{row == weeks.end() ? 0 : row->second};
            },
            [this] {
              std::unique_lock lock(mutex_);
              released_.wait(lock, [&] { return released; });
            },
            [] { return LAST_USER; },
            [this](int64_t day, int64_t from, int64_t to) {
              std::vector<std::pair<int64_t, DayState>> rows;
              for (const auto& [key, state] : days) {
                if (key.second == day && key.first >= from && key.first < to) rows.push_back({key.first, state});
              }
              return rows;
            },
            [this](int64_t week, int64_t from, int64_t to) {
              std::vector<std::pair<int64_t, WeekState>> rows;
              for (const auto& [key, points] : weeks) {
                if (key.second == week && key.first >= from && key.first < to) rows.push_back({key.first, {points}});
              }
              return rows;
            }};
  }

  void release() {
    {
      std::lock_guard lock(mutex_);
      released = true;
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool released = false;
};

struct Seen {
  DayState day;
  WeekState week;
};

Seen look(SqlitePendingPoints& pending, int64_t userId, int64_t day = DAY, int64_t week = WEEK) {
  auto player = pending.lock(userId, day, week);
  return {player.day(), player.week()};
}

// A free-play game logged as the store does: one more game, points added.
void play(SqlitePendingPoints& pending, int64_t userId, uint64_t seq, int64_t points, int64_t day = DAY) {
  auto player = pending.lock(userId, day, WEEK);
  DayState dayState = player.day();
  WeekState week = player.week();
  ++dayState.freePlayGames;
  week.points += points;
  player.logged(seq, dayState, week);
}

void expectSeen(const Seen& seen, int64_t games, int64_t points) {
  EXPECT_EQ(seen.day.freePlayGames, games);
  EXPECT_EQ(seen.week.points, points);
}

// Until a player no write has touched is answered without a read of the file.
void awaitTablesFilled(SqlitePendingPoints& pending, FakeFile& file, int64_t day = DAY) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int before = file.singleReads;
    look(pending, LAST_USER, day);
    if (file.singleReads == before) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  FAIL() << "the tables were never filled";
}

}  // namespace

TEST(SqlitePendingPoints, OnceFilledAWriteSeesEveryPlayersRowsWithoutReadingTheFile) {
  FakeFile file;
  file.days[{7, DAY}] = {3, true};
  file.days[{7, DAY - 1}] = {9, false};
  file.days[{150000, DAY}] = {1, false};
  file.weeks[{7, WEEK}] = 400;
  file.weeks[{150000, WEEK}] = 90;
  SqlitePendingPoints pending(file.loaders());
  file.release();
  awaitTablesFilled(pending, file);

  int before = file.singleReads;
  struct Case {
    int64_t userId;
    int64_t games;
    bool challengeDone;
    int64_t points;
  };
  for (Case c : {Case{7, 3, true, 400}, Case{150000, 1, false, 90}, Case{8, 0, false, 0}, Case{LAST_USER + 5, 0, false, 0}}) {
    Seen seen = look(pending, c.userId);
    EXPECT_EQ(seen.day.freePlayGames, c.games) << c.userId;
    EXPECT_EQ(seen.day.challengeDone, c.challengeDone) << c.userId;
    EXPECT_EQ(seen.week.points, c.points) << c.userId;
  }
  EXPECT_EQ(file.singleReads, before);
}

TEST(SqlitePendingPoints, AWriteBeforeTheFillReachesItsPlayerIsNotUndoneByTheFileRow) {
  FakeFile file;
  file.days[{7, DAY}] = {2, false};
  file.weeks[{7, WEEK}] = 100;
  SqlitePendingPoints pending(file.loaders());
  // The fill waits to start; the write reads the file and is logged meanwhile. The file's row is
  // still the old one (the write is not applied), as it would be in the fill's pages.
  play(pending, 7, 1, 50);
  file.release();
  awaitTablesFilled(pending, file);

  Seen seen = look(pending, 7);
  expectSeen(seen, 3, 150);
  // Applied: the pending state goes, the tables keep the newest.
  pending.applied({PointsRecord{.seq = 1, .userId = 7}});
  seen = look(pending, 7);
  expectSeen(seen, 3, 150);
}

TEST(SqlitePendingPoints, TheDaysChangeStartsEveryPlayerAtNoGamesAndALateWriteKeepsItsOwnDay) {
  FakeFile file;
  SqlitePendingPoints pending(file.loaders());
  file.release();
  for (uint64_t seq = 1; seq <= 4; ++seq) play(pending, 7, seq, 10);
  awaitTablesFilled(pending, file);
  pending.applied({PointsRecord{.seq = 4, .userId = 7}});
  file.days[{7, DAY}] = {4, false};
  file.weeks[{7, WEEK}] = 40;

  play(pending, 7, 5, 10, DAY + 1);
  Seen next = look(pending, 7, DAY + 1);
  expectSeen(next, 1, 50);
  // A write still stamped with the day before counts on that day.
  Seen late = look(pending, 7, DAY);
  expectSeen(late, 4, 50);
}

TEST(SqlitePendingPoints, ForgottenTablesAreReadAgainWithRowsWrittenPastTheLog) {
  FakeFile file;
  SqlitePendingPoints pending(file.loaders());
  file.release();
  awaitTablesFilled(pending, file);
  file.weeks[{LAST_USER - 1, WEEK}] = 700;  // seeded
  pending.forgetTables();
  EXPECT_EQ(look(pending, LAST_USER - 1).week.points, 700);
  awaitTablesFilled(pending, file);
  EXPECT_EQ(look(pending, LAST_USER - 1).week.points, 700);
}

}  // namespace peelora::server::testing
