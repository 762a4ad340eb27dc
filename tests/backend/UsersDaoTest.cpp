/*
 * Checks the requests UsersDao sends and how it converts replies into user, creation and
 * leaderboard objects. Each test but the first prepares an answer by function name, calls the DAO,
 * and lets complete() deliver it to either the success or the error callback. The tests draw the
 * line between tolerated and rejected replies: absent keys, unknown keys and new status texts
 * pass, while a value of the wrong type counts as a failure.
 */
#include <gtest/gtest.h>

#include "BackendFixture.hpp"
#include "backend/UsersDao.hpp"

namespace peelora {
namespace {

using json = nlohmann::json;

class UsersDaoTest : public test::BackendFixture {};

TEST_F(UsersDaoTest, CallsGoToTheGamesRegionWithTheirArguments) {
  // The four calls are only recorded, never completed, so the empty callbacks and null error
  // handlers play no part here.
  UsersDao::getUserByDeviceId("device-1", [](UserPtr) {}, nullptr);
  UsersDao::createUserWithUsername("device-2", "player1", [](auto) {}, nullptr);
  UsersDao::getLeaderbord([](auto) {}, nullptr);
  UsersDao::getPreviousTopUsers([](auto) {}, nullptr);
  auto calls = functions->calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].name, "getUserByDeviceId");
  EXPECT_EQ(calls[0].data, json({{"userId", "device-1"}}));
  EXPECT_EQ(calls[1].name, "createUser");
  // The argument order of createUserWithUsername is device id first, username second. Both are
  // strings, so swapping them would compile and only show up in this payload.
  EXPECT_EQ(calls[1].data, json({{"username", "player1"}, {"deviceId", "device-2"}}));
  EXPECT_EQ(calls[2].name, "weeklyTop100");
  // The caller passes no id for the leaderboard; the DAO fills in the device's own.
  EXPECT_EQ(calls[2].data, json({{"userId", DEVICE_ID}}));
  EXPECT_EQ(calls[3].name, "previousWeekTopUsers");
  EXPECT_FALSE(calls[3].data.has_value());
  // Four calls leave a single entry, so the region is not requested again for each call.
  EXPECT_EQ(regions, std::vector<std::string>{"us-east4"});
  EXPECT_EQ(UsersDao::userId(), DEVICE_ID);
}

TEST_F(UsersDaoTest, ADeviceWithoutAccountGetsNoneRatherThanAnEmptyRecord) {
  functions->reply("getUserByDeviceId", nullptr);
  bool called = false;
  // Starts as a real object so that the null at the end can only have come from the callback.
  UserPtr user = std::make_shared<UserDto>();
  UsersDao::getUserByDeviceId("device-1", [&](UserPtr u) { called = true; user = u; }, [](auto&) { FAIL(); });
  complete();
  EXPECT_TRUE(called);
  EXPECT_EQ(user, nullptr);
}

TEST_F(UsersDaoTest, AFoundUserKeepsInitialValuesForAbsentKeysAndIgnoresUnknownOnes) {
  // Two known keys, one key that UserDto does not take over and one unknown array, all in one
  // reply: the extra ones must not make it unreadable.
  functions->reply("getUserByDeviceId",
                   {{"username", "player1"}, {"lastWeeklyPosition", 4}, {"deviceId", "never kept"}, {"extra", {1, 2}}});
  UserPtr user;
  UsersDao::getUserByDeviceId("device-1", [&](UserPtr u) { user = u; }, nullptr);
  complete();
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->username, "player1");
  EXPECT_EQ(user->lastWeeklyPosition, 4);
  // -1 is the initial value of the member and marks a version that the backend did not send.
  EXPECT_EQ(user->lastWeeklyVersion, -1);
  EXPECT_TRUE(user->weeklyPoints.empty());
}

TEST_F(UsersDaoTest, AnUnknownCreationStatusStillReachesTheCallback) {
  functions->reply("createUser", {{"status", "SOMETHING_NEW"}, {"username", "player1"}, {"isPremium", true}});
  std::shared_ptr<const CreateUserResponse> response;
  UsersDao::createUserWithUsername("device-1", "player1", [&](auto r) { response = r; }, [](auto&) { FAIL(); });
  complete();
  ASSERT_NE(response, nullptr);
  // The status is handed on as plain text without being checked here, so callers must be ready for
  // values they do not know.
  EXPECT_EQ(response->status, "SOMETHING_NEW");
  EXPECT_TRUE(response->isPremium);
}

TEST_F(UsersDaoTest, WeeklyListsWithoutOrWithEmptyTopPlayersAreEmpty) {
  // Covers both ways a list can be empty: the key is absent in the first reply and holds an empty
  // array in the second. json::array() is spelled out because an empty pair of braces would not
  // produce an array.
  functions->reply("weeklyTop100", {{"playerPoints", 12}});
  functions->reply("previousWeekTopUsers", {{"topPlayers", json::array()}});
  std::shared_ptr<const LeaderboardDto> board;
  std::shared_ptr<const PreviousTopUsersDto> previous;
  UsersDao::getLeaderbord([&](auto b) { board = b; }, nullptr);
  UsersDao::getPreviousTopUsers([&](auto p) { previous = p; }, nullptr);
  complete();
  // Both pointers are dereferenced below, so the test has to stop here if either callback did not
  // run.
  ASSERT_TRUE(board && previous);
  EXPECT_TRUE(board->topPlayers.empty());
  EXPECT_EQ(board->playerPoints, 12);
  EXPECT_TRUE(previous->topPlayers.empty());
}

TEST_F(UsersDaoTest, TheWeeklyListKeepsTheBackendsOrderWithNestedPoints) {
  functions->reply("previousWeekTopUsers",
                   {{"topPlayers",
                     {{{"username", "first"}, {"weeklyPoints", {{{"version", 6}, {"points", 90}}}}},
                      {{"username", "second"}, {"weeklyPoints", {{{"version", 6}, {"points", 80}}}}}}}});
  std::shared_ptr<const PreviousTopUsersDto> previous;
  UsersDao::getPreviousTopUsers([&](auto p) { previous = p; }, nullptr);
  complete();
  ASSERT_TRUE(previous);
  ASSERT_EQ(previous->topPlayers.size(), 2u);
  EXPECT_EQ(previous->topPlayers[0]->username, "first");
  EXPECT_EQ(previous->topPlayers[1]->weeklyPoints.at(0).points, 80);
}

TEST_F(UsersDaoTest, AFailedCallWritesTheOperationsLineAndReachesTheErrorCallback) {
  functions->fail("weeklyTop100", unavailable());
  FunctionsFailure received;
  UsersDao::getLeaderbord([](auto) { FAIL(); }, [&](const FunctionsFailure& f) { received = f; });
  complete();
  EXPECT_EQ(received.status, "UNAVAILABLE");
  EXPECT_EQ(errorLines(), std::vector<std::string>{
                              "Error while getting users from Nimbora function: weeklyTop100: UNAVAILABLE: backend down"});
}

TEST_F(UsersDaoTest, AReplyOfTheWrongShapeEndsInTheErrorCallback) {
  // A number where text is expected. The conversion error has to end in the error callback and
  // must not escape through complete().
  functions->reply("getUserByDeviceId", {{"username", 17}});
  bool failed = false;
  UsersDao::getUserByDeviceId("device-1", [](UserPtr) { FAIL(); }, [&](auto&) { failed = true; });
  complete();
  EXPECT_TRUE(failed);
  ASSERT_EQ(errorLines().size(), 1u);
  // rfind with start position 0 is a prefix test. Only the DAO's own part of the line is compared,
  // because the rest is the text of the conversion error.
  EXPECT_EQ(errorLines()[0].rfind("Error while getting user from Nimbora function: getUserByDeviceId: ", 0), 0u);
}

}  // namespace
}  // namespace peelora
