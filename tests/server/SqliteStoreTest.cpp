/*
 * Runs the shared store contract against SqliteStore and adds tests that only make sense for its
 * database file. SqliteHarness gives the contract a file in its own temporary folder, which stays
 * in place while stores on it are closed and opened again. The other tests build a file through
 * one store, close it, sometimes edit it through a bare SqliteConnection, and then open a new
 * store to see what it makes of the file. The inner blocks matter, as they close one user of the
 * file before the next one opens it.
 */
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "server/store/StoreError.hpp"
#include "server/store/sqlite/SqliteConnection.hpp"
#include "server/store/sqlite/SqliteStore.hpp"
#include "tests/server/StoreContract.hpp"
#include "tests/server/TempDir.hpp"

namespace peelora::server::testing {

namespace {

// The harness keeps no store or connection itself: every call opens the same path anew, so data
// written by one store is there for the next.
class SqliteHarness final : public StoreHarness {
 public:
  std::unique_ptr<Store> open() override { return std::make_unique<SqliteStore>(path()); }
  void execute(const std::string& sql) override { SqliteConnection(path(), false).exec(sql); }
  void setSchemaVersion(int version) override { execute("PRAGMA user_version = " + std::to_string(version)); }

 private:
  std::string path() const { return (dir_.path() / "peelora.db").string(); }
  TempDir dir_;
};

}  // namespace

// Each call of the maker builds a new harness, and with it a new folder, so the contract tests
// share no data.
INSTANTIATE_TEST_SUITE_P(Sqlite, StoreContractTest,
                         ::testing::Values(StoreHarnessMaker{"Sqlite", [] { return std::make_unique<SqliteHarness>(); }}),
                         StoreContractTest::label);

TEST(SqliteStore, RefusesAFileFromANewerServer) {
  TempDir dir;
  std::string path = (dir.path() / "peelora.db").string();
  { SqliteStore store(path); }
  {
    // The first store has already created a valid file, so the version number is the only thing
    // that can make the next open fail.
    SqliteConnection connection(path, false);
    connection.exec("PRAGMA user_version = 99");
  }
  EXPECT_THROW(SqliteStore store(path), StoreError);
}

// After a restart in the middle of a day the games and points already stored count, whether a
// write finds its player read in with every other one or reads them itself, and with several
// writes of one player at once.
TEST(SqliteStore, TheDailyLimitCountsTheGamesStoredBeforeARestartExactly) {
  constexpr int64_t DAY = 20000;
  constexpr int64_t WEEK = 2857;
  constexpr int64_t COUNTED = 10;
  constexpr int PLAYERS = 40;
  constexpr int WRITERS = 4;
  constexpr int GAMES_EACH = 4;  // per writer: with the 4 stored, 20 games a player
  TempDir dir;
  std::string path = (dir.path() / "peelora.db").string();
  std::vector<int64_t> ids;
  {
    SqliteStore store(path);
    for (int i = 0; i < PLAYERS; ++i) {
      std::string name = "player" + std::to_string(i);
      ids.push_back(store.createUser("device-" + std::to_string(i), name, {name, name}, 1).user->id);
      // Four games at 10 points and the challenge of 500 leave each player at 540 points before
      // the restart, with 6 of the 10 counted games still free.
      for (int game = 0; game < 4; ++game) store.addFreePlayGame(ids.back(), DAY, WEEK, 10, COUNTED, 100);
      store.addChallengePoints(ids.back(), DAY, WEEK, 500, 100);
    }
  }
  SqliteStore store(path);
  std::vector<std::thread> writers;
  std::atomic<int> added{0};
  for (int writer = 0; writer < WRITERS; ++writer) {
    // All writers walk the players in the same order, so they tend to meet on the same player at
    // the same time.
    writers.emplace_back([&] {
      for (int game = 0; game < GAMES_EACH; ++game) {
        for (int64_t id : ids) added += store.addFreePlayGame(id, DAY, WEEK, 10, COUNTED, 200).added ? 1 : 0;
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  // 40 * (10 - 4) = 240. A limit that forgot the stored games would give 400, and a race between
  // two writers could let through more than 6 for one player.
  EXPECT_EQ(added, PLAYERS * (COUNTED - 4));
  for (int64_t id : ids) {
    // 4 + 4 * 4 = 20: games over the limit are still counted, while the points stop at 500 + 10 *
    // 10 = 600.
    EXPECT_EQ(store.freePlayCount(id, DAY), 4 + WRITERS * GAMES_EACH);
    EXPECT_EQ(store.weeklyPoints(id, WEEK), 500 + 10 * COUNTED);
    EXPECT_FALSE(store.addChallengePoints(id, DAY, WEEK, 500, 300).added);
    // A new day in the same week starts the game count at 1 and adds to the week's points, 600 +
    // 10 = 610. The challenge is open again as well.
    PointsOutcome nextDay = store.addFreePlayGame(id, DAY + 1, WEEK, 10, COUNTED, 400);
    EXPECT_EQ(nextDay.freePlayCount, 1);
    EXPECT_EQ(nextDay.weeklyPoints, 510 + 10 * COUNTED);
    EXPECT_TRUE(store.addChallengePoints(id, DAY + 1, WEEK, 500, 400).added);
  }
}

// A file of version 5 kept its free-play days keyed by player, with an index by day: opening it
// carries every day over to the layout keyed by day, and the console's reads and the next game
// see them as before.
TEST(SqliteStore, CarriesFreePlayDaysOverFromAVersion5File) {
  TempDir dir;
  std::string path = (dir.path() / "peelora.db").string();
  int64_t a = 0;
  int64_t b = 0;
  {
    SqliteStore store(path);
    a = store.createUser("device-a", "aaaaaa", {"aaaaaa", "aaaaaa"}, 1).user->id;
    b = store.createUser("device-b", "bbbbbb", {"bbbbbb", "bbbbbb"}, 1).user->id;
    // The player a plays once on day 10 and twice on day 12 and only does the challenge on day 11;
    // b plays once on day 12.
    store.addFreePlayGame(a, 10, 1, 5, 10, 1000);
    store.addFreePlayGame(a, 12, 1, 5, 10, 2000);
    store.addFreePlayGame(a, 12, 1, 5, 10, 3000);
    store.addFreePlayGame(b, 12, 1, 5, 10, 4000);
    store.addChallengePoints(a, 11, 1, 50, 5000);
  }
  {
    SqliteConnection connection(path, false);
    // The rows are copied before the old table is dropped, and the rename needs that name to be
    // free. Version 5 is what makes the next open migrate the file.
    connection.exec(
        "CREATE TABLE old_days (user_id INTEGER NOT NULL REFERENCES users(id), day INTEGER NOT NULL, "
        "games INTEGER NOT NULL, PRIMARY KEY (user_id, day)) WITHOUT ROWID; "
        "INSERT INTO old_days SELECT user_id, day, games FROM free_play_days; DROP TABLE free_play_days; "
        "ALTER TABLE old_days RENAME TO free_play_days; "
        "CREATE INDEX free_play_days_day ON free_play_days (day, user_id); PRAGMA user_version = 5;");
  }
  SqliteStore store(path);
  EXPECT_EQ(store.schemaVersion(), STORE_SCHEMA_VERSION);
  // Days come newest first. Day 11 is listed with 0 games because the challenge alone makes it a
  // day of play.
  EXPECT_EQ(store.playerDays(a, 10),
            (std::vector<PlayerDay>{{12, 2, false}, {11, 0, true}, {10, 1, false}}));
  EXPECT_EQ(store.playerDays(a, 2), (std::vector<PlayerDay>{{12, 2, false}, {11, 0, true}}));
  EXPECT_EQ(store.playerDays(b, 10), (std::vector<PlayerDay>{{12, 1, false}}));
  // Two games of a and one of b on day 12.
  EXPECT_EQ(store.dayActivity(12, 0, 0).freePlayGames, 3);
  // Two players, not one per day played: a counts once for the whole range.
  EXPECT_EQ(store.activePlayers(10, 12), 2);
  EXPECT_EQ(store.activePlayers(10, 10), 1);
  EXPECT_EQ(store.freePlayCount(a, 12), 2);
  // The new game continues from the 2 carried over, which a migration that lost or doubled days
  // would not give.
  EXPECT_EQ(store.addFreePlayGame(a, 12, 1, 5, 10, 6000).freePlayCount, 3);
  EXPECT_EQ(store.freePlayCount(a, 10), 1);
}

}  // namespace peelora::server::testing
