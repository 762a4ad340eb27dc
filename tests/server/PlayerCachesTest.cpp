#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/domain/DeviceAccounts.hpp"
#include "server/domain/PlayerCacheFill.hpp"
#include "server/domain/RunningWeekPoints.hpp"
#include "server/domain/SlotTable.hpp"
#include "server/store/sqlite/SqliteStore.hpp"
#include "tests/server/TempDir.hpp"

namespace peelora::server::testing {

namespace {

constexpr int64_t WEEK = 2972;

struct Entry {
  int64_t key;
  int64_t value;
};

std::string deviceOf(int i) { return "device-" + std::to_string(i); }

}  // namespace

TEST(SlotTable, AFullSetGivesUpAnOldEntryForANewOneAndNeverAnswersWithAnother) {
  SlotTable<Entry> table(32);
  constexpr int64_t KEYS = 500;
  for (int64_t key = 1; key <= KEYS; ++key) {
    Entry& place = table.place(static_cast<uint64_t>(key), [key](const Entry& e) { return e.key == key; });
    place = Entry{key, key * 10};
  }
  int kept = 0;
  for (int64_t key = 1; key <= KEYS; ++key) {
    const Entry* found = table.find(static_cast<uint64_t>(key), [key](const Entry& e) { return e.key == key; });
    if (found == nullptr) continue;
    EXPECT_EQ(found->value, key * 10);
    ++kept;
  }
  EXPECT_GE(kept, 32);
  EXPECT_LT(kept, KEYS);
  table.clear();
  EXPECT_EQ(table.find(KEYS, [](const Entry& e) { return e.key == KEYS; }), nullptr);
}

// As many keys as the capacity, with hashes spread like a device id's: a key whose first set is
// full keeps a place in its second, so next to none is lost (about 3 in 100 with one set a key).
TEST(SlotTable, KeysUpToTheCapacityNearlyAllKeepTheirPlace) {
  constexpr int64_t KEYS = 64000;
  SlotTable<Entry> table(KEYS);
  auto hashOf = [](int64_t key) { return std::hash<std::string>{}(deviceOf(static_cast<int>(key))); };
  for (int64_t key = 1; key <= KEYS; ++key) {
    table.place(hashOf(key), [key](const Entry& e) { return e.key == key; }) = Entry{key, key * 10};
  }
  int64_t kept = 0;
  for (int64_t key = 1; key <= KEYS; ++key) {
    const Entry* found = table.find(hashOf(key), [key](const Entry& e) { return e.key == key; });
    if (found == nullptr) continue;
    EXPECT_EQ(found->value, key * 10);
    ++kept;
  }
  EXPECT_GE(kept, KEYS * 99 / 100);
}

// Far more players than the bound: answers stay right, evicted players are read from the store again.
TEST(RunningWeekPoints, MorePlayersThanTheBoundAreStillAnsweredRight) {
  RunningWeekPoints points(true, 128);
  constexpr int64_t PLAYERS = 5000;
  int loads = 0;
  for (int64_t user = 1; user <= PLAYERS; ++user) points.noteWrite(user, WEEK, user * 3);
  for (int64_t user = 1; user <= PLAYERS; ++user) {
    EXPECT_EQ(points.points(user, WEEK, [&loads, user] {
      ++loads;
      return user * 3;
    }), user * 3);
  }
  EXPECT_GT(loads, 0);
  EXPECT_LT(loads, PLAYERS);
}

TEST(DeviceAccounts, EveryDeviceFindsItsOwnAccountAlsoBeyondTheBoundAndWithALongId) {
  TempDir dir;
  SqliteStore store((dir.path() / "accounts.db").string());
  constexpr int PLAYERS = 400;
  std::string longId(120, 'x');
  std::vector<SeedPlayer> seeded;
  for (int i = 0; i < PLAYERS; ++i) seeded.push_back({deviceOf(i), "p" + std::to_string(i), "p" + std::to_string(i), WEEK, 0, 0});
  seeded.push_back({longId, "long", "long", WEEK, 0, 0});
  store.seedPlayers(seeded);
  DeviceAccounts accounts(store, 64);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < PLAYERS; ++i) {
      ASSERT_EQ(accounts.userId(deviceOf(i)), store.userByDeviceId(deviceOf(i))->id) << deviceOf(i);
    }
    EXPECT_EQ(accounts.userId(longId), store.userByDeviceId(longId)->id);
    EXPECT_EQ(accounts.userId("device-unknown"), std::nullopt);
  }
}

// The caches answer from what the fill read: their own store is empty, so any answer for a
// seeded player came from the fill; past the limit players are left to the store. A value a
// write left before the fill read the store stays when the store's is smaller.
TEST(PlayerCacheFill, TheFilledCachesAnswerForTheFirstAccountsUpToTheLimit) {
  TempDir dir;
  SqliteStore seeded((dir.path() / "seeded.db").string());
  SqliteStore empty((dir.path() / "empty.db").string());
  constexpr int PLAYERS = 2500;
  std::vector<SeedPlayer> players;
  for (int i = 0; i < PLAYERS; ++i) {
    players.push_back({deviceOf(i), "p" + std::to_string(i), "p" + std::to_string(i), WEEK, i % 3 == 0 ? 0 : i, 0});
  }
  seeded.seedPlayers(players);
  for (size_t limit : {size_t{PLAYERS}, size_t{1000}}) {
    SCOPED_TRACE(limit);
    DeviceAccounts accounts(empty, PLAYERS * 2);
    RunningWeekPoints points(true, PLAYERS * 2);
    int64_t written = seeded.userByDeviceId(deviceOf(2))->id;
    points.noteWrite(written, WEEK, 1000000);
    PlayerCacheFill fill(seeded, accounts, points, limit, 300);
    EXPECT_EQ(fill.fill(WEEK), limit);
    for (int i = 0; i < PLAYERS; ++i) {
      std::optional<int64_t> id = accounts.userId(deviceOf(i));
      if (static_cast<size_t>(i) >= limit) {
        EXPECT_EQ(id, std::nullopt) << i;
        continue;
      }
      ASSERT_EQ(id, seeded.userByDeviceId(deviceOf(i))->id) << i;
      int64_t expected = *id == written ? 1000000 : (i % 3 == 0 ? 0 : i);
      EXPECT_EQ(points.points(*id, WEEK, [] {
        ADD_FAILURE() << "read from the store";
        return int64_t{-1};
      }), expected) << i;
    }
  }
}

}  // namespace peelora::server::testing
