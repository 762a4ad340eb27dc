#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <random>
#include <thread>
#include <nlohmann/json.hpp>

#include "server/domain/Calendar.hpp"
#include "server/domain/RunningWeekPoints.hpp"
#include "server/domain/RunningWeekTop.hpp"

namespace peelora::server::testing {

namespace {

constexpr int64_t WEEK = 3000;
// Tuesday of the week: the previous week's places are final.
const int64_t NOW = Calendar::weekStart(WEEK) + Calendar::DAY_SECONDS;

using Player = RunningWeekTop::Player;

// The store behind the list: the players with points per week, ranked as the store ranks them,
// and the number of times the list read it.
struct FakeStore {
  std::map<int64_t, std::vector<Player>> weeks;
  int loads = 0;

  void put(int64_t week, int64_t userId, int64_t points, int64_t reachedAt) {
    std::vector<Player>& players = weeks[week];
    auto found = std::find_if(players.begin(), players.end(), [&](const Player& p) { return p.userId == userId; });
    if (found == players.end()) {
      players.push_back(Player{userId, "player" + std::to_string(userId), userId % 2 == 0, {}, points, reachedAt});
    } else {
      found->points = points;
      found->reachedAtMillis = reachedAt;
    }
  }
  std::vector<Player> top(int64_t week, size_t size) {
    ++loads;
    std::vector<Player> players = weeks[week];
    std::sort(players.begin(), players.end(), [](const Player& a, const Player& b) {
      if (a.points != b.points) return a.points > b.points;
      if (a.reachedAtMillis != b.reachedAtMillis) return a.reachedAtMillis < b.reachedAtMillis;
      return a.userId < b.userId;
    });
    if (players.size() > size) players.resize(size);
    return players;
  }
};

class RunningWeekTopTest : public ::testing::Test {
 protected:
  static constexpr size_t SIZE = 3;

  RunningWeekTop makeTop(std::chrono::milliseconds refresh = std::chrono::milliseconds(0)) {
    return RunningWeekTop([this](int64_t week, int64_t) { return store.top(week, SIZE); }, refresh, SIZE);
  }

  // Commits a write to the store and notes it, as the points function does; counts the
  // players the list asked to be described.
  void write(RunningWeekTop& top, int64_t userId, int64_t points, int64_t reachedAt, int64_t week = WEEK) {
    store.put(week, userId, points, reachedAt);
    top.noteWrite({week, userId, points, reachedAt}, [&] {
      ++described;
      Player player;
      player.username = "player" + std::to_string(userId);
      player.isPremium = userId % 2 == 0;
      return player;
    });
  }

  // "name:points" of each entry, in order.
  static std::vector<std::string> entries(RunningWeekTop& top, int64_t week = WEEK, int64_t now = NOW) {
    std::vector<std::string> result;
    for (const auto& user : nlohmann::json::parse(*top.list(week, now))) {
      EXPECT_EQ(user["currentWeeklyPoints"], user["weeklyPoints"][0]["points"]);
      EXPECT_EQ(user["weeklyPoints"][0]["version"], week);
      result.push_back(user["username"].get<std::string>() + ":" + std::to_string(user["currentWeeklyPoints"].get<int64_t>()));
    }
    return result;
  }

  // The list as a server starting now would read it.
  std::vector<std::string> readFromStore() {
    RunningWeekTop fresh = makeTop();
    return entries(fresh);
  }

  FakeStore store;
  int described = 0;
};

using Names = std::vector<std::string>;

TEST_F(RunningWeekTopTest, TiesGoToWhoReachedThePointsFirstThenToTheOlderAccount) {
  RunningWeekTop top = makeTop();
  EXPECT_EQ(entries(top), Names{});
  write(top, 5, 50, 2000);
  write(top, 4, 50, 1000);  // the same points, reached earlier
  write(top, 3, 50, 2000);  // the same points at the same moment: the older account
  EXPECT_EQ(entries(top), (Names{"player4:50", "player3:50", "player5:50"}));
  EXPECT_EQ(entries(top), (Names{"player4:50", "player3:50", "player5:50"}));

  write(top, 6, 50, 3000);  // ties with the last place but reached it later: stays out
  EXPECT_EQ(entries(top), (Names{"player4:50", "player3:50", "player5:50"}));
  EXPECT_EQ(described, 3);  // the player who stayed out was not looked up
  EXPECT_EQ(store.loads, 1);
}

TEST_F(RunningWeekTopTest, PlayersEnterMoveAndLeaveAsInAListReadFromTheStore) {
  for (int64_t user = 1; user <= 5; ++user) store.put(WEEK, user, 10 * user, 1000);
  RunningWeekTop top = makeTop();
  EXPECT_EQ(entries(top), (Names{"player5:50", "player4:40", "player3:30"}));

  struct Step {
    int64_t user, points, reachedAt;
    Names expected;
    int describedAfter;
  };
  const Step steps[] = {
      {3, 45, 2000, {"player5:50", "player3:45", "player4:40"}, 0},  // moves up inside the list
      {2, 41, 2000, {"player5:50", "player3:45", "player2:41"}, 1},  // enters; the last one leaves
      {1, 15, 2000, {"player5:50", "player3:45", "player2:41"}, 1},  // stays below the last place
      {4, 41, 3000, {"player5:50", "player3:45", "player2:41"}, 1},  // ties the last place, later
      {4, 60, 4000, {"player4:60", "player5:50", "player3:45"}, 2},  // comes back in at the top
      {5, 40, 1000, {"player4:60", "player5:50", "player3:45"}, 2},  // an older state of a listed player
  };
  for (const Step& step : steps) {
    if (step.points > store.weeks[WEEK][static_cast<size_t>(step.user - 1)].points) {
      write(top, step.user, step.points, step.reachedAt);
    } else {
      top.noteWrite({WEEK, step.user, step.points, step.reachedAt}, [] { return Player{}; });
    }
    EXPECT_EQ(entries(top), step.expected) << "after player" << step.user << " reached " << step.points;
    EXPECT_EQ(described, step.describedAfter) << "after player" << step.user;
  }
  EXPECT_EQ(store.loads, 1);
}

TEST_F(RunningWeekTopTest, ManyWritesLeaveTheListAStoreReadWouldGive) {
  RunningWeekTop top = makeTop();
  std::mt19937 random(7);
  std::map<int64_t, int64_t> points;
  for (int i = 0; i < 3000; ++i) {
    int64_t user = 1 + static_cast<int64_t>(random() % 12);
    points[user] += 10 * (1 + static_cast<int64_t>(random() % 2));  // many ties
    write(top, user, points[user], 1000 + i / 7);  // several writes in one millisecond
    if (i % 50 == 0) {
      EXPECT_EQ(entries(top), readFromStore()) << "write " << i;
    }
  }
  EXPECT_EQ(entries(top), readFromStore());
}

TEST_F(RunningWeekTopTest, AWeeksChangeStartsFromTheStoreAndOldWeeksWritesStayOut) {
  RunningWeekTop top = makeTop();
  write(top, 1, 100, 1000);
  EXPECT_EQ(entries(top), Names{"player1:100"});
  const int64_t nextWeekNow = Calendar::weekStart(WEEK + 1) + 3600;
  write(top, 2, 20, 2000, WEEK + 1);  // before anyone asked for the new week's list
  EXPECT_EQ(entries(top, WEEK + 1, nextWeekNow), Names{"player2:20"});
  write(top, 1, 150, 3000);  // a write that still counted for the old week
  write(top, 3, 30, 4000, WEEK + 1);
  EXPECT_EQ(entries(top, WEEK + 1, nextWeekNow), (Names{"player3:30", "player2:20"}));
  EXPECT_EQ(store.loads, 2);
  // A request that read the clock just before the change is still answered with its week.
  EXPECT_EQ(entries(top, WEEK, nextWeekNow - 3601), Names{"player1:150"});
  EXPECT_EQ(entries(top, WEEK + 1, nextWeekNow), (Names{"player3:30", "player2:20"}));
}

TEST_F(RunningWeekTopTest, TheListIsReadAgainOnceTheFinishedWeeksPlacesSettle) {
  RunningWeekTop top = makeTop();
  const int64_t start = Calendar::weekStart(WEEK);
  write(top, 1, 10, 1000);
  EXPECT_EQ(entries(top, WEEK, start + 10), Names{"player1:10"});
  EXPECT_EQ(entries(top, WEEK, start + 30), Names{"player1:10"});
  EXPECT_EQ(store.loads, 1);
  EXPECT_EQ(entries(top, WEEK, start + 61), Names{"player1:10"});
  EXPECT_EQ(entries(top, WEEK, start + 120), Names{"player1:10"});
  EXPECT_EQ(store.loads, 2);
}

TEST_F(RunningWeekTopTest, ARefreshServesReadersTheListTheyHadAndKeepsWritesNotedMeanwhile) {
  std::promise<void> reading, release;
  std::atomic<int> loads = 0;
  RunningWeekTop top(
      [&](int64_t week, int64_t) {
        std::vector<Player> snapshot = store.top(week, SIZE);  // read before the write below lands
        if (++loads == 2) {
          reading.set_value();
          release.get_future().wait();
        }
        return snapshot;
      },
      std::chrono::milliseconds(1), SIZE);
  store.put(WEEK, 1, 10, 1000);
  EXPECT_EQ(entries(top), Names{"player1:10"});
  store.put(WEEK, 7, 70, 1500);  // written by another server process
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto refreshing = std::async(std::launch::async, [&] { return entries(top); });
  reading.get_future().wait();
  EXPECT_EQ(entries(top), Names{"player1:10"});  // served at once, while the refresh reads
  write(top, 2, 20, 2000);                        // committed after the refresh read the store
  EXPECT_EQ(entries(top), (Names{"player2:20", "player1:10"}));
  release.set_value();
  EXPECT_EQ(refreshing.get(), (Names{"player7:70", "player2:20", "player1:10"}));
  EXPECT_EQ(entries(top), (Names{"player7:70", "player2:20", "player1:10"}));
}

TEST(RunningWeekPoints, AreReadOnceAndFollowTheWritesOfTheWeek) {
  RunningWeekPoints points(true, 1000);
  int loads = 0;
  auto fromStore = [&](int64_t value) {
    return [&loads, value] {
      ++loads;
      return value;
    };
  };
  EXPECT_EQ(points.points(1, WEEK, fromStore(40)), 40);
  EXPECT_EQ(points.points(1, WEEK, fromStore(99)), 40);
  points.noteWrite(1, WEEK, 90);
  EXPECT_EQ(points.points(1, WEEK, fromStore(99)), 90);
  points.noteWrite(2, WEEK, 5);  // a player never asked for
  EXPECT_EQ(points.points(2, WEEK, fromStore(99)), 5);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(points.points(1, WEEK + 1, fromStore(0)), 0);  // a new week starts from the store
  points.noteWrite(1, WEEK, 200);                          // a late write of the old week
  EXPECT_EQ(points.points(1, WEEK + 1, fromStore(99)), 0);
  EXPECT_EQ(loads, 2);
}

TEST(RunningWeekPoints, AValueReadBeforeAWriteNeverHidesIt) {
  RunningWeekPoints points(true, 1000);
  // The store is read, then a write lands and is noted, then the read's older value arrives.
  EXPECT_EQ(points.points(1, WEEK, [&] {
    points.noteWrite(1, WEEK, 70);
    return int64_t{50};
  }), 70);
  EXPECT_EQ(points.points(1, WEEK, [] { return int64_t{0}; }), 70);
}

TEST(RunningWeekPoints, BesideOtherServersEveryCallReadsTheStore) {
  RunningWeekPoints points(false, 1000);
  EXPECT_EQ(points.points(1, WEEK, [] { return int64_t{10}; }), 10);
  points.noteWrite(1, WEEK, 20);
  EXPECT_EQ(points.points(1, WEEK, [] { return int64_t{30}; }), 30);  // written through another server
}

}  // namespace

}  // namespace peelora::server::testing
