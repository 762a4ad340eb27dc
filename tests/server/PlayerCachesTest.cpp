#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/domain/DeviceAccounts.hpp"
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
    Entry& place = table.claim(static_cast<uint64_t>(key));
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

}  // namespace peelora::server::testing
