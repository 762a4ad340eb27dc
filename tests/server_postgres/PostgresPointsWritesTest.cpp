#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/store/postgres/PostgresPointsWrites.hpp"

namespace peelora::server::testing {

namespace {

using Write = PostgresPointsWrites::Write;
using Result = PostgresPointsWrites::Result;

Write pointsFor(int64_t userId, int64_t points) { return Write{true, userId, 20, 3, points, 10, 1000}; }

// Answers each write with its own points as the week's total.
std::vector<Result> echo(const std::vector<Write>& writes) {
  std::vector<Result> results;
  for (const Write& write : writes) results.push_back({PointsOutcome{true, 1, write.points}, nullptr});
  return results;
}

// The applier of a test whose first group waits until the test lets it go, so that the writes
// asked meanwhile gather into the second group.
class HeldFirstGroup {
 public:
  explicit HeldFirstGroup(std::function<std::vector<Result>(const std::vector<Write>&)> apply)
      : apply_(std::move(apply)) {}

  std::vector<Result> operator()(const std::vector<Write>& writes) {
    groups.push_back(writes);
    if (groups.size() == 1) {
      started_ = true;
      while (!released_) std::this_thread::yield();
    }
    return apply_(writes);
  }
  void waitForFirst() const {
    while (!started_) std::this_thread::yield();
  }
  void release() { released_ = true; }

  std::vector<std::vector<Write>> groups;  // written by one lane's thread at a time

 private:
  std::function<std::vector<Result>(const std::vector<Write>&)> apply_;
  std::atomic<bool> started_{false};
  std::atomic<bool> released_{false};
};

}  // namespace

// Writes asked while a group is applied make the next group, together and in the order asked
// (a player's two writes included); each is answered with its own outcome.
TEST(PostgresPointsWritesTest, WritesAskedDuringAGroupShareTheNextOne) {
  HeldFirstGroup applier(echo);
  PostgresPointsWrites writes([&applier](const std::vector<Write>& group) { return applier(group); });
  auto first = std::async(std::launch::async, [&] { return writes.add(pointsFor(1000, 5)).weeklyPoints; });
  applier.waitForFirst();
  std::vector<std::future<int64_t>> later;
  for (int i = 0; i < 6; ++i) {
    later.push_back(std::async(std::launch::async, [&writes, i] { return writes.add(pointsFor(i % 3, i)).weeklyPoints; }));
  }
  // Not a timing assertion: writes that come after the second group began only make a third.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  applier.release();
  EXPECT_EQ(first.get(), 5);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(later[i].get(), i);
  ASSERT_EQ(applier.groups.size(), 2u);
  EXPECT_EQ(applier.groups[1].size(), 6u);
}

// A group that fails answers every write of it with the failure, and only those; a failure the
// applier gives one write goes to that write alone.
TEST(PostgresPointsWritesTest, AFailingGroupAnswersItsOwnWritesWithTheFailure) {
  HeldFirstGroup applier([](const std::vector<Write>& group) -> std::vector<Result> {
    if (group.front().points == 13) throw std::runtime_error("connection lost");
    std::vector<Result> results = echo(group);
    for (Result& result : results) {
      if (result.outcome.weeklyPoints == 7) result.failure = std::make_exception_ptr(std::out_of_range("too many"));
    }
    return results;
  });
  PostgresPointsWrites writes([&applier](const std::vector<Write>& group) { return applier(group); });
  auto failing = std::async(std::launch::async, [&] { return writes.add(pointsFor(1, 13)); });
  applier.waitForFirst();
  auto next = std::async(std::launch::async, [&] { return writes.add(pointsFor(2, 4)).weeklyPoints; });
  auto refused = std::async(std::launch::async, [&] { return writes.add(pointsFor(3, 7)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  applier.release();
  EXPECT_THROW(failing.get(), std::runtime_error);
  EXPECT_EQ(next.get(), 4);
  EXPECT_THROW(refused.get(), std::out_of_range);
  EXPECT_EQ(writes.add(pointsFor(1, 14)).weeklyPoints, 14);
}

// While a group is applied, the writes asked meanwhile wait for it until a crowd of them waits:
// then a second group starts beside it, without the held group's player, whose next write waits
// for the held one and is applied after it.
TEST(PostgresPointsWritesTest, ACrowdOfWaitingWritesStartsAGroupBesideTheHeldOne) {
  HeldFirstGroup applier(echo);
  PostgresPointsWrites writes([&applier](const std::vector<Write>& group) { return applier(group); }, 2);
  auto held = std::async(std::launch::async, [&] { return writes.add(pointsFor(1, 1)).weeklyPoints; });
  applier.waitForFirst();
  auto heldPlayersNext = std::async(std::launch::async, [&] { return writes.add(pointsFor(1, 2)).weeklyPoints; });
  std::vector<std::future<int64_t>> crowd;
  auto askOne = [&] {
    int64_t player = 100 + static_cast<int64_t>(crowd.size());
    crowd.push_back(std::async(std::launch::async, [&writes, player] { return writes.add(pointsFor(player, player)).weeklyPoints; }));
  };
  for (std::size_t i = 1; i < PostgresPointsWrites::CROWD; ++i) askOne();
  // Not a timing assertion: one write short of a crowd, nothing may be answered before the release.
  EXPECT_EQ(crowd.front().wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  askOne();
  for (std::size_t i = 0; i < crowd.size(); ++i) EXPECT_EQ(crowd[i].get(), 100 + static_cast<int64_t>(i));
  EXPECT_EQ(heldPlayersNext.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  applier.release();
  EXPECT_EQ(held.get(), 1);
  EXPECT_EQ(heldPlayersNext.get(), 2);
  ASSERT_EQ(applier.groups.size(), 3u);
  EXPECT_EQ(applier.groups[1].size(), PostgresPointsWrites::CROWD);
  EXPECT_EQ(applier.groups[2].size(), 1u);
  EXPECT_EQ(applier.groups[2][0].points, 2);
}

TEST(PostgresPointsWritesTest, AnApplierGivingTooFewResultsFailsTheGroup) {
  PostgresPointsWrites writes([](const std::vector<Write>&) { return std::vector<Result>{}; });
  EXPECT_THROW(writes.add(pointsFor(1, 5)), std::logic_error);
}

}  // namespace peelora::server::testing
