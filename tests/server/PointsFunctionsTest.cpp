/*
 * Sends game scores to the server and checks what it counts, refuses and reports, with a clock the
 * tests move forward. A test usually makes a player, sends scores built by points, and reads the
 * week's total back through weeklyTop100. Refusals come in two forms: a used-up daily allowance is
 * a NOT-ALLOWED status inside a 200 reply, while a bad argument or an unknown device is an HTTP
 * error. The largest accepted score follows from configuration values, which some tests change
 * through the store.
 */
#include <string>
#include <thread>
#include <vector>

#include "tests/server/ServerContractTest.hpp"

namespace peelora::server::testing {

using nlohmann::json;

namespace {

// The userId argument carries the device id. The amount is an integer here, so the test with
// fractions and strings builds its arguments itself.
json points(const std::string& device, int64_t amount, const std::string& source) {
  return {{"userId", device}, {"pointsToAdd", amount}, {"pointsSource", source}};
}

}  // namespace

// The daily count also rises for the refused game, so the eleventh answer says 11 while the total
// stays at 10 x 10 = 100. The next day resets the count but not the week's points, which gives
// 110.
TEST_P(ServerContractTest, TheFirstTenFreePlayGamesOfADayCountAndTheEleventhIsRefused) {
  std::string device = newPlayer();
  for (int game = 1; game <= 11; ++game) {
    json result = client().result("addPointsToUser", points(device, 10, "FREE-PLAY"));
    EXPECT_EQ(result["status"], game <= 10 ? "OK_ADDED" : "NOT-ALLOWED") << "game " << game;
    EXPECT_EQ(result["freePlayDailyCount"], game);
  }
  EXPECT_EQ(client().result("weeklyTop100", {{"userId", device}})["playerPoints"], 100);

  clock().advanceSeconds(Calendar::DAY_SECONDS);  // the next day, same week
  json nextDay = client().result("addPointsToUser", points(device, 10, "FREE-PLAY"));
  EXPECT_EQ(nextDay["status"], "OK_ADDED");
  EXPECT_EQ(nextDay["freePlayDailyCount"], 1);
  EXPECT_EQ(client().result("weeklyTop100", {{"userId", device}})["playerPoints"], 110);
}

// Players writing at the same time on connections of their own, while the configuration is read
// again for every call: each answer and each count is its own player's.
TEST_P(ServerContractTest, PointWritesAtTheSameTimeAreEachCountedForTheirPlayer) {
  constexpr int PLAYERS = 8;
  // Ten is the daily free play allowance; one more game would be refused and the totals below
  // would no longer hold. The amounts run from 10 to 17, so the totals 100 to 170 differ per
  // player and a mix-up would show.
  constexpr int GAMES = 10;
  std::vector<std::string> devices;
  for (int i = 0; i < PLAYERS; ++i) devices.push_back(newPlayer());
  // Sized before the threads start, so each thread appends only to its own inner vector and no
  // lock is needed. The vectors are read only after the joins.
  std::vector<std::vector<json>> answers(PLAYERS);
  std::vector<std::thread> players;
  for (int i = 0; i < PLAYERS; ++i) {
    // The index is captured by value because the loop goes on changing it while the threads run.
    players.emplace_back([&, i] {
      TestHttpClient own(port());
      for (int game = 0; game < GAMES; ++game) {
        answers[i].push_back(own.call("addPointsToUser", points(devices[i], 10 + i, "FREE-PLAY")).json());
      }
    });
  }
  for (std::thread& player : players) player.join();
  for (int i = 0; i < PLAYERS; ++i) {
    SCOPED_TRACE(devices[i]);
    ASSERT_EQ(answers[i].size(), static_cast<size_t>(GAMES));
    for (int game = 0; game < GAMES; ++game) {
      // One player's games run one after another, so the counts must come back as 1 to 10 in
      // order, whatever the other players do.
      EXPECT_EQ(answers[i][game]["result"]["freePlayDailyCount"], game + 1) << answers[i][game];
    }
    EXPECT_EQ(client().result("weeklyTop100", {{"userId", devices[i]}})["playerPoints"], GAMES * (10 + i));
  }
}

// The challenge has an allowance apart from free play: freePlayDailyCount stays at 1 after it. The
// refused second challenge adds nothing, so the total is 20 + 400 = 420.
TEST_P(ServerContractTest, DailyChallengePointsAreAddedOnceADay) {
  std::string device = newPlayer();
  client().result("addPointsToUser", points(device, 20, "FREE-PLAY"));
  json first = client().result("addPointsToUser", points(device, 400, "DAILY-CHALLENGE"));
  EXPECT_EQ(first["status"], "OK_ADDED");
  EXPECT_EQ(first["freePlayDailyCount"], 1);
  json second = client().result("addPointsToUser", points(device, 400, "DAILY-CHALLENGE"));
  EXPECT_EQ(second["status"], "NOT-ALLOWED");
  EXPECT_EQ(client().result("weeklyTop100", {{"userId", device}})["playerPoints"], 420);

  clock().advanceSeconds(Calendar::DAY_SECONDS);
  EXPECT_EQ(client().result("addPointsToUser", points(device, 300, "DAILY-CHALLENGE"))["status"], "OK_ADDED");
}

TEST_P(ServerContractTest, PointsOutsideWhatAGameCanGiveAreRefusedAndNotCounted) {
  std::string device = newPlayer();
  // Defaults: free play 5 rounds x (10 + 10) = 100; the daily challenge 5 x (100 + 100) = 1000.
  struct Case {
    // Held as json so that a row can also carry a fraction or a string.
    json amount;
    std::string source;
    int httpStatus;
  };
  // Both ends of each range are tried, and the source must match in letter case. The value 2^40
  // has only zeros in its low 32 bits, so narrowing it before the check would turn it into an
  // accepted 0.
  const Case cases[] = {
      {-1, "FREE-PLAY", 400},        {0, "FREE-PLAY", 200},           {100, "FREE-PLAY", 200},
      {101, "FREE-PLAY", 400},       {1001, "DAILY-CHALLENGE", 400},  {-5, "DAILY-CHALLENGE", 400},
      {1000, "DAILY-CHALLENGE", 200}, {10.5, "FREE-PLAY", 400},        {"10", "FREE-PLAY", 400},
      {int64_t{1} << 40, "FREE-PLAY", 400}, {10, "UNKNOWN", 400},      {10, "free-play", 400},
  };
  for (const Case& row : cases) {
    TestResponse response = client().call(
        "addPointsToUser", {{"userId", device}, {"pointsToAdd", row.amount}, {"pointsSource", row.source}});
    EXPECT_EQ(response.status, row.httpStatus) << row.amount << " " << row.source << ": " << response.body;
    if (row.httpStatus == 400) {
      EXPECT_EQ(response.json()["error"]["status"], "INVALID_ARGUMENT");
      std::string message = response.json()["error"]["message"];
      bool namesArgument = message.find("pointsToAdd") != std::string::npos ||
                           message.find("pointsSource") != std::string::npos;
      EXPECT_TRUE(namesArgument) << message;
    }
  }
  // Only the three accepted games counted: two free play, one challenge.
  EXPECT_EQ(client().result("weeklyTop100", {{"userId", device}})["playerPoints"], 1100);
  // A game of 0 points still uses up a free play: the two accepted above and this one make 3. The
  // calls answered with 400 did not count.
  EXPECT_EQ(client().result("addPointsToUser", points(device, 0, "FREE-PLAY"))["freePlayDailyCount"], 3);
}

TEST_P(ServerContractTest, TheOperatorsConfigurationMovesThePointsMaximum) {
  std::string device = newPlayer();
  // Six pictures at 20 points each raise the maximum from 100 to 120, and the very next call must
  // follow it.
  store().setConfigValue("freePlay_nrOfPicsPerGame", "6", clock().nowMillis());
  EXPECT_EQ(client().call("addPointsToUser", points(device, 120, "FREE-PLAY")).status, 200);
  EXPECT_EQ(client().call("addPointsToUser", points(device, 121, "FREE-PLAY")).status, 400);
}

// The operator lowers the maximum while games run, and the game keeps the configuration it read for
// up to half an hour: its score is judged by the highest maximum in force during the last hour.
TEST_P(ServerContractTest, AScoreIsJudgedByTheHighestMaximumInForceDuringTheLastHour) {
  std::string device = newPlayer();
  auto status = [&](int amount) { return client().call("addPointsToUser", points(device, amount, "FREE-PLAY")).status; };
  store().setConfigValue("freePlay_nrOfPicsPerGame", "10", clock().nowMillis());  // 10 x 20 = 200
  clock().advanceSeconds(3 * 3600);
  // At the first check below, the hour looked back on begins 20 minutes before this change. The
  // value of 10 was written long before that hour but was still in force when it began, so looking
  // only at values written within the hour would miss it.
  store().setConfigValue("freePlay_nrOfPicsPerGame", "5", clock().nowMillis());  // lowered to 100
  clock().advanceSeconds(40 * 60);
  EXPECT_EQ(status(200), 200) << "a game played under the higher maximum";
  EXPECT_EQ(status(201), 400);
  // Now 61 minutes after the lowering, the whole last hour lies under the maximum of 100.
  clock().advanceSeconds(21 * 60);
  EXPECT_EQ(status(101), 400) << "the lowering is over an hour old";
  EXPECT_EQ(status(100), 200);
  // Removing a value is a change too: back to the default of 5 pictures, still 100.
  store().setConfigValue("freePlay_nrOfPicsPerGame", "8", clock().nowMillis());  // 160
  clock().advanceSeconds(60);
  // The value 8 was in force for just a minute and is now gone from the configuration, yet it must
  // still allow 8 x 20 = 160.
  store().unsetConfigValue("freePlay_nrOfPicsPerGame", clock().nowMillis());
  EXPECT_EQ(status(160), 200);
  EXPECT_EQ(status(161), 400);
}

// Adding points for an unknown device is an error, unlike looking one up, which answers null.
TEST_P(ServerContractTest, PointsOfADeviceWithoutAccountAreRefused) {
  TestResponse response = client().call("addPointsToUser", points(uniqueDevice(), 10, "FREE-PLAY"));
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.json()["error"]["status"], "NOT_FOUND");
}

TEST_P(ServerContractTest, MetadataNamesTheRunningWeekAndDay) {
  json metadata = client().result("getDbMetadata", nullptr);
  // The expected time comes from the clock the test controls, so it can be compared exactly.
  int64_t now = clock().nowSeconds();
  EXPECT_EQ(metadata["currentTimestamp"], now);
  EXPECT_EQ(metadata["currentWeeklyChallange"], week());
  EXPECT_EQ(metadata["lastWeeklyChallangeStart"], Calendar::weekStart(week()));
  EXPECT_EQ(metadata["challengeVersion"], day());
  EXPECT_TRUE(metadata["dbTimestamp"].is_number_integer());
  // The week starts on a Monday at 00:00 UTC: 1970-01-05 was one.
  EXPECT_EQ((Calendar::weekStart(week()) - 4 * Calendar::DAY_SECONDS) % Calendar::WEEK_SECONDS, 0);
  // The week includes its first second and excludes the first second of the next one.
  EXPECT_LE(Calendar::weekStart(week()), now);
  EXPECT_GT(Calendar::weekStart(week()) + Calendar::WEEK_SECONDS, now);
}

}  // namespace peelora::server::testing
