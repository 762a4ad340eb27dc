#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <thread>
#include <vector>

#include <pqxx/pqxx>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "server/store/StoreError.hpp"
#include "server/store/postgres/PostgresAddress.hpp"
#include "server/store/postgres/PostgresConnectionPool.hpp"
#include "server/store/postgres/PostgresStore.hpp"
#include "tests/server/StoreContract.hpp"
#include "tests/server_postgres/PostgresTestSchema.hpp"

namespace peelora::server::testing {

namespace {

class PostgresHarness final : public StoreHarness {
 public:
  explicit PostgresHarness(std::unique_ptr<PostgresTestSchema> schema) : schema_(std::move(schema)) {}
  std::unique_ptr<Store> open() override { return std::make_unique<PostgresStore>(schema_->url()); }
  void execute(const std::string& sql) override { schema_->exec(sql); }
  void setSchemaVersion(int version) override {
    schema_->exec("UPDATE peelora_schema SET version = " + std::to_string(version));
  }

 private:
  std::unique_ptr<PostgresTestSchema> schema_;
};

std::unique_ptr<StoreHarness> makePostgresHarness() {
  auto schema = PostgresTestSchema::create();
  if (!schema) {
    std::cerr << PostgresTestSchema::SKIP_MESSAGE << "\n";
    return nullptr;
  }
  return std::make_unique<PostgresHarness>(std::move(schema));
}

// A schema of its own for the tests below; they skip when no server is given.
class PostgresStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    schema_ = PostgresTestSchema::create();
    if (!schema_) GTEST_SKIP() << PostgresTestSchema::SKIP_MESSAGE;
  }
  // A store with a pool this small applies one group of point writes at a time, so a held group
  // holds every write asked meanwhile.
  std::string oneWriteLane() const { return schema_->url() + "&pool_size=8"; }
  std::unique_ptr<PostgresTestSchema> schema_;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Postgres, StoreContractTest,
                         ::testing::Values(StoreHarnessMaker{"Postgres", [] { return makePostgresHarness(); }}),
                         StoreContractTest::label);

TEST(PostgresAddress, KeepsLibpqKeysTakesThePoolSizeAndHidesThePassword) {
  struct Case {
    std::string url;
    std::string connection;
    std::string redacted;
    std::size_t poolSize;
  };
  const Case cases[] = {
      {"postgresql://u:secret@127.0.0.1:5432/db", "postgresql://u:secret@127.0.0.1:5432/db",
       "postgresql://u@127.0.0.1:5432/db", PostgresAddress::DEFAULT_POOL_SIZE},
      {"postgres://host/db", "postgres://host/db", "postgres://host/db", PostgresAddress::DEFAULT_POOL_SIZE},
      {"postgresql://u@h/db?pool_size=4&sslmode=disable", "postgresql://u@h/db?sslmode=disable",
       "postgresql://u@h/db?sslmode=disable", 4},
      {"postgresql://h/db?password=pw&pool_size=2&application_name=x", "postgresql://h/db?password=pw&application_name=x",
       "postgresql://h/db?application_name=x", 2},
      {"postgresql://u:p%40ss@h:1/db", "postgresql://u:p%40ss@h:1/db", "postgresql://u@h:1/db",
       PostgresAddress::DEFAULT_POOL_SIZE},
  };
  for (const Case& c : cases) {
    PostgresAddress address(c.url);
    EXPECT_EQ(address.connectionString(), c.connection) << c.url;
    EXPECT_EQ(address.redacted(), c.redacted) << c.url;
    EXPECT_EQ(address.poolSize(), c.poolSize) << c.url;
  }
}

TEST(PostgresAddress, RefusesOtherSchemesAndBadPoolSizes) {
  for (const char* url : {"mysql://h/db", "sqlite:/tmp/x.db", "postgresql://h/db?pool_size=0",
                          "postgresql://h/db?pool_size=ten", "postgresql://h/db?pool_size=100000",
                          "postgresql://h/db?pool_size="}) {
    EXPECT_THROW(PostgresAddress{url}, StoreError) << url;
  }
}

TEST_F(PostgresStoreTest, DescribesItselfWithoutThePassword) {
  const std::string url = schema_->url();
  std::size_t userStart = url.find("://") + 3;
  std::size_t at = url.find('@', userStart);
  std::size_t colon = url.find(':', userStart);
  PostgresStore store(url);
  std::string described = store.describe();
  EXPECT_EQ(described.rfind("postgres", 0), 0u) << described;
  if (at != std::string::npos && colon < at) {
    std::string password = url.substr(colon + 1, at - colon - 1);
    EXPECT_EQ(described.find(password), std::string::npos) << described;
  }
}

TEST_F(PostgresStoreTest, RefusesDataFromANewerServer) {
  { PostgresStore store(schema_->url()); }
  schema_->exec("UPDATE peelora_schema SET version = 99");
  EXPECT_THROW(PostgresStore store(schema_->url()), StoreError);
}

TEST_F(PostgresStoreTest, ServersStartingTogetherMigrateOnce) {
  std::vector<std::future<int>> opened;
  for (int i = 0; i < 6; ++i) {
    opened.push_back(std::async(std::launch::async, [this] { return PostgresStore(schema_->url()).schemaVersion(); }));
  }
  for (auto& version : opened) EXPECT_EQ(version.get(), STORE_SCHEMA_VERSION);
}

TEST_F(PostgresStoreTest, TwoStoresOverOneDatabaseSeeEachOthersWritesAtOnce) {
  PostgresStore first(schema_->url());
  PostgresStore second(schema_->url());
  CreateUserResult created = first.createUser("device-1", "player1", {"player1", "player1"}, 1000);
  ASSERT_EQ(created.outcome, CreateUserOutcome::CREATED);
  ASSERT_TRUE(second.userByDeviceId("device-1"));
  second.addFreePlayGame(created.user->id, 1, 1, 40, 10, 2000);
  EXPECT_EQ(first.weeklyPoints(created.user->id, 1), 40);
  ASSERT_EQ(first.weeklyTop(1, 100).size(), 1u);
  EXPECT_EQ(first.weeklyTop(1, 100)[0].points, 40);
  first.setConfigValue("advertisements_on", "false", 1000);
  EXPECT_EQ(second.configValues().at("advertisements_on"), "false");
}

TEST_F(PostgresStoreTest, OneNameGoesToOneDeviceWhenTwoServersRaceForIt) {
  PostgresStore first(schema_->url());
  PostgresStore second(schema_->url());
  for (int round = 0; round < 20; ++round) {
    std::string key = "racer" + std::to_string(round);
    auto a = std::async(std::launch::async, [&] { return first.createUser("a-" + key, key, {key, key}, 1).outcome; });
    auto b = std::async(std::launch::async, [&] { return second.createUser("b-" + key, key, {key, key}, 1).outcome; });
    std::vector<CreateUserOutcome> outcomes{a.get(), b.get()};
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), CreateUserOutcome::CREATED), 1) << key;
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), CreateUserOutcome::NAME_TAKEN), 1) << key;
  }
  EXPECT_EQ(first.userCount(), 20);
}

TEST_F(PostgresStoreTest, TheDailyLimitHoldsAcrossServers) {
  PostgresStore first(schema_->url());
  PostgresStore second(schema_->url());
  int64_t id = first.createUser("device-1", "player1", {"player1", "player1"}, 1).user->id;
  std::atomic<int> added{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      Store& store = t % 2 == 0 ? static_cast<Store&>(first) : second;
      for (int i = 0; i < 5; ++i) {
        if (store.addFreePlayGame(id, 7, 1, 10, 10, 1000 + i).added) ++added;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(added.load(), 10);
  EXPECT_EQ(first.freePlayCount(id, 7), 40);
  EXPECT_EQ(second.weeklyPoints(id, 1), 100);
}

// Lookups asked together share queries: each gets its own player's points in its own week, and 0
// where that player has none (in that week, or at all), also on a fresh table without statistics.
TEST_F(PostgresStoreTest, LookupsAskedTogetherEachGetTheirOwnPlayersPointsInTheirWeek) {
  PostgresStore store(schema_->url());
  std::vector<int64_t> ids;
  for (int i = 0; i < 6; ++i) {
    std::string name = "player" + std::to_string(i);
    ids.push_back(store.createUser("device-" + name, name, {name, name}, 1).user->id);
  }
  // Player i has 10 * (i + 1) points in week 7 when i is even, 5 * (i + 1) in week 8 when i > 2.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i % 2 == 0) store.addChallengePoints(ids[i], 49 + static_cast<int64_t>(i), 7, 10 * (i + 1), 1000);
    if (i > 2) store.addChallengePoints(ids[i], 56 + static_cast<int64_t>(i), 8, 5 * (i + 1), 1000);
  }
  struct Asked {
    int64_t userId, week, expected;
  };
  std::vector<Asked> asked;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      int64_t n = static_cast<int64_t>(i) + 1;
      asked.push_back({ids[i], 7, i % 2 == 0 ? 10 * n : 0});
      asked.push_back({ids[i], 8, i > 2 ? 5 * n : 0});
    }
    asked.push_back({ids.back() + 1000, 7, 0});  // no such player
  }
  std::vector<std::promise<int64_t>> answers(asked.size());
  for (std::size_t i = 0; i < asked.size(); ++i) {
    store.lookUpWeeklyPoints(asked[i].userId, asked[i].week, [&answers, i](int64_t points, std::exception_ptr failure) {
      if (failure) return answers[i].set_exception(failure);
      answers[i].set_value(points);
    });
  }
  for (std::size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(answers[i].get_future().get(), asked[i].expected)
        << "player " << asked[i].userId << ", week " << asked[i].week;
  }
}

// Free-play games and challenges of several players through two servers at once, gathered into
// groups with a player's writes often twice or more in one: each game is counted, the limit and
// the challenge's once a day hold for every player.
TEST_F(PostgresStoreTest, TheDailyLimitAndTheChallengeOnceHoldForGroupedWritesAcrossServers) {
  PostgresStore first(schema_->url());
  PostgresStore second(schema_->url());
  std::vector<int64_t> ids;
  for (int p = 0; p < 3; ++p) {
    std::string name = "player" + std::to_string(p);
    ids.push_back(first.createUser("device-" + name, name, {name, name}, 1).user->id);
  }
  std::atomic<int> freeAdded{0};
  std::atomic<int> challengesAdded{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      Store& store = t % 2 == 0 ? static_cast<Store&>(first) : second;
      for (int i = 0; i < 5; ++i) {
        for (int64_t id : ids) {
          if (store.addFreePlayGame(id, 7, 1, 10, 10, 1000 + i).added) ++freeAdded;
        }
      }
      for (int64_t id : ids) {
        if (store.addChallengePoints(id, 7, 1, 400, 2000).added) ++challengesAdded;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(freeAdded.load(), 30);
  EXPECT_EQ(challengesAdded.load(), 3);
  for (int64_t id : ids) {
    EXPECT_EQ(first.freePlayCount(id, 7), 40);
    EXPECT_EQ(second.weeklyPoints(id, 1), 500);
  }
}

namespace {

// Keeps a player's free-play day locked by an open transaction, so that the store's group with a
// game of that day waits, and the writes asked meanwhile gather into the group after it.
class HeldDay {
 public:
  HeldDay(const std::string& url, int64_t userId, int64_t day) : connection_(url), tx_(connection_) {
    tx_.exec_params("INSERT INTO free_play_days (user_id, day, games) VALUES ($1, $2, 0)", userId, day);
  }
  void release() { tx_.commit(); }

 private:
  pqxx::connection connection_;
  pqxx::work tx_;
};

}  // namespace

// One group with a player's games over the daily limit and two challenges of the same day: each
// write gets its own outcome, as if asked one after the other.
TEST_F(PostgresStoreTest, APlayersWritesInOneGroupAreCountedOneAfterTheOther) {
  PostgresStore store(oneWriteLane());
  int64_t held = store.createUser("device-held", "held", {"held", "held"}, 1).user->id;
  int64_t id = store.createUser("device-1", "player1", {"player1", "player1"}, 1).user->id;
  HeldDay day(schema_->url(), held, 7);
  auto waiting = std::async(std::launch::async, [&] { return store.addFreePlayGame(held, 7, 1, 10, 10, 1000); });
  // Not a timing assertion: writes asked before the held group began only share its group.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<std::future<PointsOutcome>> games, challenges;
  for (int i = 0; i < 3; ++i) {
    games.push_back(std::async(std::launch::async, [&] { return store.addFreePlayGame(id, 7, 1, 10, 2, 1000); }));
  }
  for (int i = 0; i < 2; ++i) {
    challenges.push_back(std::async(std::launch::async, [&] { return store.addChallengePoints(id, 7, 1, 400, 2000); }));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  day.release();
  EXPECT_TRUE(waiting.get().added);
  std::vector<int64_t> counts;
  int added = 0;
  for (auto& game : games) {
    PointsOutcome outcome = game.get();
    counts.push_back(outcome.freePlayCount);
    EXPECT_EQ(outcome.added, outcome.freePlayCount <= 2) << "game " << outcome.freePlayCount;
    added += outcome.added ? 1 : 0;
  }
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(added, 2);
  int challengesAdded = 0;
  for (auto& challenge : challenges) challengesAdded += challenge.get().added ? 1 : 0;
  EXPECT_EQ(challengesAdded, 1);
  EXPECT_EQ(store.freePlayCount(id, 7), 3);
  EXPECT_EQ(store.weeklyPoints(id, 1), 420);
}

// Writes asked through callbacks without waiting gather into groups with many games of one
// player each: every game is answered once it is committed, with its own count, in the order asked.
TEST_F(PostgresStoreTest, WritesAnsweredLaterEachGetTheirOwnCountInTheOrderAsked) {
  PostgresStore store(schema_->url());
  ASSERT_TRUE(store.answersPointsLater());
  int64_t id = store.createUser("device-1", "player1", {"player1", "player1"}, 1).user->id;
  std::vector<std::promise<PointsOutcome>> answers(12);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    store.addFreePlayGameLater(id, 7, 1, 10, 10, 1000, [&answers, i](const PointsOutcome& outcome, std::exception_ptr failure) {
      if (failure) return answers[i].set_exception(failure);
      answers[i].set_value(outcome);
    });
  }
  for (std::size_t i = 0; i < answers.size(); ++i) {
    PointsOutcome outcome = answers[i].get_future().get();
    int64_t game = static_cast<int64_t>(i) + 1;
    EXPECT_EQ(outcome.freePlayCount, game);
    EXPECT_EQ(outcome.added, game <= 10);
    EXPECT_EQ(outcome.weeklyPoints, 10 * std::min<int64_t>(game, 10));
  }
  EXPECT_EQ(store.freePlayCount(id, 7), 12);
}

// A write the database refuses (here a week's total beyond bigint) fails on its own: the other
// writes of its group are kept and answered, and nothing of the refused one is kept.
TEST_F(PostgresStoreTest, AWriteTheDatabaseRefusesFailsAloneInItsGroup) {
  PostgresStore store(oneWriteLane());
  int64_t held = store.createUser("device-held", "held", {"held", "held"}, 1).user->id;
  int64_t full = store.createUser("device-full", "full", {"full", "full"}, 1).user->id;
  int64_t id = store.createUser("device-1", "player1", {"player1", "player1"}, 1).user->id;
  store.addFreePlayGame(full, 6, 1, 10, 10, 1000);
  schema_->exec("UPDATE weekly_points SET points = 9223372036854775000 WHERE user_id = " + std::to_string(full));
  HeldDay day(schema_->url(), held, 7);
  auto waiting = std::async(std::launch::async, [&] { return store.addFreePlayGame(held, 7, 1, 10, 10, 1000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto overflowing = std::async(std::launch::async, [&] { return store.addFreePlayGame(full, 7, 1, 1000, 10, 2000); });
  auto fine = std::async(std::launch::async, [&] { return store.addFreePlayGame(id, 7, 1, 10, 10, 2000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  day.release();
  EXPECT_TRUE(waiting.get().added);
  EXPECT_THROW(overflowing.get(), StoreError);
  PointsOutcome outcome = fine.get();
  EXPECT_TRUE(outcome.added);
  EXPECT_EQ(outcome.weeklyPoints, 10);
  EXPECT_EQ(store.freePlayCount(full, 7), 0);
  EXPECT_EQ(store.weeklyPoints(full, 1), 9223372036854775000);
  EXPECT_EQ(store.weeklyPoints(id, 1), 10);
}

TEST_F(PostgresStoreTest, TextWithAZeroByteIsRefusedNotShortened) {
  PostgresStore store(schema_->url());
  const std::string deviceId("device\0-evil", 12);
  EXPECT_THROW(store.createUser(deviceId, "player1", {"player1", "player1"}, 1), StoreError);
  EXPECT_EQ(store.userCount(), 0);
  EXPECT_THROW(store.userByDeviceId(deviceId), StoreError);
  EXPECT_THROW(store.addCrashReports({{0, "device-1", "log", std::string("a\0b", 3), "{}", 1, 1}}, 10), StoreError);
}

TEST_F(PostgresStoreTest, BatchesKeepQuotesBackslashesAndBracesExactly) {
  PostgresStore store(schema_->url());
  const std::vector<std::string> names = {"quote\"d", "back\\slash", "{brace,comma}", "NULL", "", " spaced ",
                                          "Grüße ✓", "semi;colon'"};
  std::vector<SeedPlayer> players;
  for (std::size_t i = 0; i < names.size(); ++i) {
    players.push_back({"seed-" + std::to_string(i), names[i], "key-" + std::to_string(i), 3,
                       static_cast<int64_t>(100 - i), 1000});
  }
  store.seedPlayers(players);
  std::vector<RankedPlayer> top = store.weeklyTop(3, 100);
  ASSERT_EQ(top.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(top[i].username, names[i]);

  const std::string details = R"({"text":"a \"b\" \\ {c}"})";
  store.addCrashReports({{0, "device-1", "exception", "NULL", details, 1, 1}}, 10);
  std::vector<CrashReportRecord> reports = store.recentCrashReports(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message, "NULL");
  EXPECT_EQ(reports[0].detailsJson, details);
}

TEST_F(PostgresStoreTest, RecoversAfterTheDatabaseDropsItsConnections) {
  const std::string url = schema_->url() + "&application_name=" + schema_->name();
  PostgresStore store(url);
  int64_t id = store.createUser("device-1", "player1", {"player1", "player1"}, 1).user->id;
  {
    pqxx::connection admin(PostgresTestSchema::serverUrl());
    pqxx::nontransaction tx(admin);
    pqxx::result killed = tx.exec_params(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = $1", schema_->name());
    ASSERT_GE(killed.size(), 1u);
  }
  // The first call may meet a dropped connection and fail cleanly; the next one connects again.
  {
#if defined(__SANITIZE_ADDRESS__)
    // libpqxx 6.4 leaks the result of a statement that meets a dropped connection (about 2 KiB).
    __lsan::ScopedDisabler libraryLeak;
#endif
    try {
      store.userByDeviceId("device-1");
    } catch (const StoreError&) {
    }
  }
  auto found = store.userByDeviceId("device-1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, id);
}

TEST_F(PostgresStoreTest, TheFailureOfAnUnreachableServerIsAStoreError) {
  EXPECT_THROW(PostgresStore("postgresql://nobody@127.0.0.1:1/none?connect_timeout=2"), StoreError);
}

TEST_F(PostgresStoreTest, ThePoolLendsNoMoreThanItsSize) {
  PostgresConnectionPool pool(schema_->url(), 2, [](pqxx::connection&) {});
  auto first = std::make_unique<PostgresConnectionPool::Lease>(pool.acquire());
  PostgresConnectionPool::Lease second = pool.acquire();
  std::atomic<bool> gotThird{false};
  std::thread waiter([&] {
    PostgresConnectionPool::Lease third = pool.acquire();
    gotThird = true;
  });
  // Not a timing assertion: the waiter may only proceed after a lease is returned.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(gotThird.load());
  EXPECT_EQ(pool.openConnections(), 2u);
  first.reset();
  waiter.join();
  EXPECT_TRUE(gotThird.load());
  EXPECT_EQ(pool.openConnections(), 2u);
}

// A point lookup has a connection of its own: it answers while every pooled connection waits
// (here the only one, behind a name another session holds).
TEST_F(PostgresStoreTest, APointsLookupAnswersWhileEveryPooledConnectionWaits) {
  PostgresStore store(schema_->url() + (schema_->url().find('?') == std::string::npos ? "?" : "&") + "pool_size=1");
  pqxx::connection holder(schema_->url());
  pqxx::work held(holder);
  held.exec("SELECT pg_advisory_xact_lock(hashtextextended('held', 0))");
  auto creation = std::async(std::launch::async, [&] {
    return store.createUser("device-held", "Held", UserNameKeys{"held", "held"}, 1000).outcome;
  });
  // Not a timing assertion: the creation may only end once the lock is let go.
  EXPECT_EQ(creation.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  auto lookup = std::async(std::launch::async, [&] { return store.weeklyPoints(1, 7); });
  EXPECT_EQ(lookup.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  held.commit();
  EXPECT_EQ(creation.get(), CreateUserOutcome::CREATED);
  EXPECT_EQ(lookup.get(), 0);
}

}  // namespace peelora::server::testing
