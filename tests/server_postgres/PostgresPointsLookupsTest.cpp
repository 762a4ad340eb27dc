#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/store/postgres/PostgresPointsLookups.hpp"

namespace peelora::server::testing {

namespace {

using Key = PostgresPointsLookups::Key;
using Points = std::map<Key, int64_t>;

}  // namespace

TEST(PostgresPointsLookupsTest, AnswersEachKeyAndZeroForAKeyWithoutPoints) {
  std::vector<std::vector<Key>> asked;
  PostgresPointsLookups lookups([&](const std::vector<Key>& keys) {
    asked.push_back(keys);
    return Points{{Key{7, 1}, 120}, {Key{8, 1}, 30}};
  });
  EXPECT_EQ(lookups.points(1, 7), 120);
  EXPECT_EQ(lookups.points(1, 8), 30);
  EXPECT_EQ(lookups.points(2, 7), 0);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2], std::vector<Key>{(Key{7, 2})});
}

TEST(PostgresPointsLookupsTest, AFailedQueryFailsItsLookupsAndTheNextQueryRunsAgain) {
  bool fail = true;
  PostgresPointsLookups lookups([&](const std::vector<Key>&) {
    if (fail) throw std::runtime_error("connection lost");
    return Points{{Key{7, 1}, 5}};
  });
  EXPECT_THROW(lookups.points(1, 7), std::runtime_error);
  fail = false;
  EXPECT_EQ(lookups.points(1, 7), 5);
}

// While one query runs, the lookups asked meanwhile gather and share the next query, with each
// key asked once; stopping answers what was asked.
TEST(PostgresPointsLookupsTest, LookupsAskedDuringAQueryShareTheNextOne) {
  std::atomic<bool> firstStarted{false};
  std::atomic<bool> releaseFirst{false};
  std::vector<std::vector<Key>> asked;  // written by the lookups' thread only
  std::atomic<int> answered{0};
  auto lookups = std::make_unique<PostgresPointsLookups>([&](const std::vector<Key>& keys) {
    asked.push_back(keys);
    if (asked.size() == 1) {
      firstStarted = true;
      while (!releaseFirst) std::this_thread::yield();
    }
    Points points;
    for (const Key& key : keys) points[key] = key.userId * 10;
    return points;
  });
  auto expect = [&](int64_t userId) {
    return [&answered, userId](int64_t points, std::exception_ptr failure) {
      EXPECT_FALSE(failure);
      EXPECT_EQ(points, userId * 10);
      ++answered;
    };
  };
  lookups->lookUp(1000, 7, expect(1000));
  while (!firstStarted) std::this_thread::yield();
  for (int i = 0; i < 16; ++i) lookups->lookUp(i % 8 + 1, 7, expect(i % 8 + 1));
  releaseFirst = true;
  lookups.reset();
  EXPECT_EQ(answered.load(), 17);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].size(), 8u);  // eight players, each asked for twice
}

// Every answer holds at least each write committed before its lookup was asked: a lookup never
// takes the answer of a query that was already running when it came.
TEST(PostgresPointsLookupsTest, AnAnswerIsNeverOlderThanTheLookup) {
  std::atomic<int64_t> committed{0};
  PostgresPointsLookups lookups([&](const std::vector<Key>& keys) {
    int64_t seen = committed.load();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    Points points;
    for (const Key& key : keys) points[key] = seen;
    return points;
  });
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    while (writing) {
      ++committed;
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });
  std::vector<std::thread> readers;
  std::atomic<int> stale{0};
  for (int r = 0; r < 8; ++r) {
    readers.emplace_back([&, r] {
      for (int i = 0; i < 200; ++i) {
        int64_t before = committed.load();
        if (lookups.points(r + 1, 7) < before) ++stale;
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  writing = false;
  writer.join();
  EXPECT_EQ(stale.load(), 0);
}

}  // namespace peelora::server::testing
