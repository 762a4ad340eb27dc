/*
 * Checks the weekly ranking by calling the server's functions by name: points go in through
 * addPointsToUser, and the running list, last week's list and single accounts are read back. The
 * fixture's clock is moved by hand, because the current week, the order of equal scores and the
 * rollover depend on it, so calls and clock steps must keep their order. Large fields of players
 * are seeded straight into the store, and the few whose points change are mostly created with
 * newPlayer().
 */
#include "tests/server/ServerContractTest.hpp"

namespace peelora::server::testing {

using nlohmann::json;

namespace {

// Arguments for addPointsToUser with free play as the source. The larger amounts in these tests,
// 200 and 1000, are sent as DAILY-CHALLENGE instead.
json freePlay(const std::string& device, int64_t amount) {
  return {{"userId", device}, {"pointsToAdd", amount}, {"pointsSource", "FREE-PLAY"}};
}

// Keeps the order of the list, so comparing the result checks the ranking and not just who is in
// it.
std::vector<std::string> names(const json& list) {
  std::vector<std::string> result;
  for (const json& user : list) result.push_back(user["username"]);
  return result;
}

}  // namespace

// The names tell the expected places: b has 80 points and comes first, while a and c both have 50
// and a reached them a second earlier.
TEST_P(ServerContractTest, WeeklyTopListRanksByPointsThenByWhoReachedThemFirst) {
  std::string first = uniqueName(), second = uniqueName(), third = uniqueName();
  std::string a = newPlayer(second), b = newPlayer(first), c = newPlayer(third);
  client().result("addPointsToUser", freePlay(a, 50));
  // Gives the two equal scores different times; without this step nothing would decide between
  // them.
  clock().advanceSeconds(1);
  client().result("addPointsToUser", freePlay(c, 50));
  clock().advanceSeconds(1);
  client().result("addPointsToUser", freePlay(b, 80));

  TestResponse response = client().call("weeklyTop100", {{"userId", a}});
  ASSERT_EQ(response.status, 200);
  json result = response.json()["result"];
  EXPECT_EQ(names(result["topPlayers"]), (std::vector<std::string>{first, second, third}));
  EXPECT_EQ(result["playerPoints"], 50);
  json top = result["topPlayers"][0];
  EXPECT_EQ(top["currentWeeklyPoints"], 80);
  EXPECT_EQ(top["weeklyPoints"], json::array({{{"version", week()}, {"points", 80}}}));
  EXPECT_EQ(top["lastWeeklyPosition"], -1);
  for (const std::string& device : {a, b, c}) {
    EXPECT_EQ(response.body.find(device), std::string::npos) << "a reply never carries a device id";
  }
  // A device without an account gets an ordinary reply with 0 points, not an error.
  EXPECT_EQ(client().result("weeklyTop100", {{"userId", uniqueDevice()}})["playerPoints"], 0);
}

TEST_P(ServerContractTest, TheTopListHoldsAHundredPlayersAndFollowsNewPointsAtOnce) {
  std::vector<SeedPlayer> seeded;
  // Points run from 10 to 114. The five lowest, 10 to 14, fall outside a list of a hundred, so
  // seeded[5] with 15 is last and seeded[104] is first.
  for (int i = 0; i < 105; ++i) {
    std::string name = uniqueName();
    seeded.push_back({uniqueDevice(), name, name, week(), 10 + i, clock().nowMillis() - 1000});
  }
  store().seedPlayers(seeded);
  json before = client().result("weeklyTop100", {{"userId", seeded[0].deviceId}});
  ASSERT_EQ(before["topPlayers"].size(), 100u);
  EXPECT_EQ(before["topPlayers"][0]["username"], seeded[104].username);
  EXPECT_EQ(before["topPlayers"][99]["currentWeeklyPoints"], 15);
  EXPECT_EQ(before["playerPoints"], 10);

  // The player in the last place rises to the top; one outside the list climbs into it.
  std::string late = newPlayer();
  // 17 points are just enough once seeded[5] has risen to 15 + 200 = 215. Above the newcomer are
  // that player and the 98 seeded ones with 17 to 114, since an equal score reached earlier ranks
  // higher. That leaves place 100, and the player with 16 drops out.
  client().result("addPointsToUser", freePlay(late, 17));
  client().result("addPointsToUser",
                  {{"userId", seeded[5].deviceId}, {"pointsToAdd", 200}, {"pointsSource", "DAILY-CHALLENGE"}});
  json after = client().result("weeklyTop100", {{"userId", late}});
  EXPECT_EQ(after["topPlayers"][0]["username"], seeded[5].username);
  EXPECT_EQ(after["topPlayers"][0]["currentWeeklyPoints"], 215);
  EXPECT_EQ(after["playerPoints"], 17);
  std::vector<std::string> listed = names(after["topPlayers"]);
  EXPECT_EQ(listed.size(), 100u);
  EXPECT_NE(std::find(listed.begin(), listed.end(), store().userByDeviceId(late)->username), listed.end());
}

// Fills a week with 102 players, moves the clock into the next week, and checks that the first
// hundred get a final place while the last one gets none.
TEST_P(ServerContractTest, AWeekRolloverFinishesTheWeekForTheTopHundredOnly) {
  int64_t finishedWeek = week();
  std::vector<SeedPlayer> seeded;
  // Points run from 1000 to 1099, so a higher index means a better place.
  for (int i = 0; i < 100; ++i) {
    std::string name = uniqueName();
    seeded.push_back({uniqueDevice(), name, name, finishedWeek, 1000 + i, clock().nowMillis() - 5000});
  }
  store().seedPlayers(seeded);
  std::string winnerName = uniqueName();
  std::string winner = newPlayer(winnerName);
  client().result("addPointsToUser",
                  {{"userId", winner}, {"pointsToAdd", 1000}, {"pointsSource", "DAILY-CHALLENGE"}});
  client().result("addPointsToUser", freePlay(winner, 100));  // 1100 beats every seeded player
  std::string outside = newPlayer();
  client().result("addPointsToUser", freePlay(outside, 50));  // place 102

  // Into the next week: Monday 00:00 UTC plus a few minutes.
  clock().setMillis((Calendar::weekStart(finishedWeek + 1) + 300) * 1000);
  ASSERT_EQ(week(), finishedWeek + 1);

  json metadata = client().result("getDbMetadata", nullptr);
  EXPECT_EQ(metadata["currentWeeklyChallange"], finishedWeek + 1);
  EXPECT_EQ(metadata["lastWeeklyChallangeStart"], Calendar::weekStart(finishedWeek + 1));

  json previous = client().result("previousWeekTopUsers", nullptr);
  ASSERT_EQ(previous["topPlayers"].size(), 100u);
  json top = previous["topPlayers"][0];
  EXPECT_EQ(top["username"], winnerName);
  // The finished week's points stay in weeklyPoints under its version, while the current points
  // start again from 0.
  EXPECT_EQ(top["weeklyPoints"], json::array({{{"version", finishedWeek}, {"points", 1100}}}));
  EXPECT_EQ(top["currentWeeklyPoints"], 0);
  EXPECT_EQ(top["lastWeeklyVersion"], finishedWeek);
  EXPECT_EQ(top["lastWeeklyPosition"], 1);
  // The winner takes place 1 and seeded[99] place 2, so place p belongs to seeded[101 - p]. Place
  // 100 is seeded[1], and seeded[0] just misses the list.
  EXPECT_EQ(previous["topPlayers"][99]["username"], seeded[1].username);

  json winnerAccount = client().result("getUserByDeviceId", {{"userId", winner}});
  EXPECT_EQ(winnerAccount["lastWeeklyVersion"], finishedWeek);
  EXPECT_EQ(winnerAccount["lastWeeklyPosition"], 1);
  EXPECT_EQ(winnerAccount["currentWeeklyPoints"], 0);
  EXPECT_EQ(winnerAccount["weeklyPoints"], json::array({{{"version", finishedWeek}, {"points", 1100}}}));
  json seededThird = client().result("getUserByDeviceId", {{"userId", seeded[97].deviceId}});
  // By the same count, seeded[97] has 101 - 97 = 4.
  EXPECT_EQ(seededThird["lastWeeklyPosition"], 4);
  json outsider = client().result("getUserByDeviceId", {{"userId", outside}});
  // Place 102 leaves no trace in the account: both fields keep -1, the value for a player who
  // never finished in the top hundred.
  EXPECT_EQ(outsider["lastWeeklyVersion"], -1);
  EXPECT_EQ(outsider["lastWeeklyPosition"], -1);

  // Nobody has scored in the new week yet, so its list is empty although last week's is full.
  json running = client().result("weeklyTop100", {{"userId", winner}});
  EXPECT_TRUE(running["topPlayers"].empty());
  EXPECT_EQ(running["playerPoints"], 0);

  // Points of the new week show in last week's list as the players' current points.
  client().result("addPointsToUser", freePlay(winner, 30));
  EXPECT_EQ(client().result("previousWeekTopUsers", nullptr)["topPlayers"][0]["currentWeeklyPoints"], 30);

  // Once that week is over too, the place names the latest finished week in the top 100.
  clock().advanceSeconds(Calendar::WEEK_SECONDS);
  // Only the winner scored in the second week, so 30 points are enough for first place.
  json later = client().result("getUserByDeviceId", {{"userId", winner}});
  EXPECT_EQ(later["lastWeeklyVersion"], finishedWeek + 1);
  EXPECT_EQ(later["lastWeeklyPosition"], 1);
}

// The reply still carries the list, as an empty array and not as null.
TEST_P(ServerContractTest, LastWeeksListIsEmptyWhenNobodyPlayed) {
  json previous = client().result("previousWeekTopUsers", nullptr);
  EXPECT_EQ(previous["topPlayers"], json::array());
}

}  // namespace peelora::server::testing
