/*
 * Exercises PointsDao and MetadataDao against the fixture's recording `functions` object, covering
 * both directions: the request a DAO issues and what it does with the answer. A test first
 * arranges a reply or failure under the backend function's name, then calls the DAO and runs
 * complete() before judging whether a callback ran. Requests can be inspected without complete().
 * The shared Log shows how an answer was treated when no callback reports it.
 */
#include <ostream>

#include <gtest/gtest.h>

#include "BackendFixture.hpp"
#include "backend/MetadataDao.hpp"
#include "backend/PointsDao.hpp"

namespace peelora {
namespace {

using json = nlohmann::json;
using PointsSource = PointsDao::PointsSource;

class PointsDaoTest : public test::BackendFixture {};

TEST_F(PointsDaoTest, UnknownSourceMakesNoCallAndCallsNothing) {
  bool called = false;
  // The unknown source is stopped before any request exists, so there is nothing to answer.
  // complete() still runs before the flag is checked, so a callback that was merely postponed
  // would be noticed too.
  PointsDao::sendScore(50, PointsSource::UNKNOWN, [&](auto) { called = true; });
  EXPECT_TRUE(functions->calls().empty());
  complete();
  EXPECT_FALSE(called);
}

TEST_F(PointsDaoTest, SendsTheGamesPointsWithTheSourcesServerName) {
  PointsDao::sendScore(85, PointsSource::GAME_FREE_PLAY);
  PointsDao::sendScore(420, PointsSource::GAME_CHALLENGE, [](auto) {});
  auto calls = functions->calls();
  // Fatal on purpose: the lines below index both entries, which is out of bounds if a request is
  // missing.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "addPointsToUser");
  // The user id is not an argument of sendScore; the DAO adds the device's id itself. JSON objects
  // compare by key, so the order of the pairs here is irrelevant.
  EXPECT_EQ(calls[0].data, json({{"userId", DEVICE_ID}, {"pointsToAdd", 85}, {"pointsSource", "FREE-PLAY"}}));
  EXPECT_EQ(calls[1].data, json({{"userId", DEVICE_ID}, {"pointsToAdd", 420}, {"pointsSource", "DAILY-CHALLENGE"}}));
}

TEST(PointsSourceNames, MapToTheServersParameterValues) {
  EXPECT_EQ(PointsDao::toServerParamValue(PointsSource::GAME_FREE_PLAY), "FREE-PLAY");
  EXPECT_EQ(PointsDao::toServerParamValue(PointsSource::GAME_CHALLENGE), "DAILY-CHALLENGE");
  EXPECT_EQ(PointsDao::toServerParamValue(PointsSource::UNKNOWN), "UNKNOWN");
  // 9 stands for a number outside the named sources. It must map to the same text as UNKNOWN
  // instead of an empty or undefined name.
  EXPECT_EQ(PointsDao::toServerParamValue(static_cast<PointsSource>(9)), "UNKNOWN");
}

// One backend answer and whether it may reach the caller. `name` becomes part of the generated
// test name, so it has to be unique and limited to letters, digits and underscores.
struct PointsReply {
  const char* name;
  json reply;
  bool reachesCallback;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PointsReply. Without it a failing case would be printed as raw bytes.
void PrintTo(const PointsReply& c, std::ostream* os) { *os << c.name; }

class PointsReplies : public test::BackendFixture, public ::testing::WithParamInterface<PointsReply> {};

TEST_P(PointsReplies, OnlyAddedAndNotAllowedReachTheCallback) {
  functions->reply("addPointsToUser", GetParam().reply);
  // Stays null unless the callback delivers a result, so the pointer doubles as the "was called"
  // flag.
  std::shared_ptr<const AddPointsResultDto> got;
  PointsDao::sendScore(10, PointsSource::GAME_FREE_PLAY, [&](auto r) { got = r; });
  complete();
  EXPECT_EQ(got != nullptr, GetParam().reachesCallback);
  // The raw reply is logged even for cases whose result is dropped, and a dropped reply adds no
  // error line.
  EXPECT_TRUE(Log::contains("Score send to the server " + GetParam().reply.dump()));
  EXPECT_TRUE(errorLines().empty());
}

// Two conditions decide the outcome: the status must be one of the two accepted texts, and the
// reply must be readable. "Unreadable" passes the first with OK_ADDED but fails the second,
// because its count is the text "many" instead of a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointsReplies,
    ::testing::Values(PointsReply{"Added", json{{"status", "OK_ADDED"}, {"freePlayDailyCount", 3}}, true},
                      PointsReply{"NotAllowed", json{{"status", "NOT-ALLOWED"}, {"freePlayDailyCount", 10}}, true},
                      PointsReply{"OtherStatus", json{{"status", "REFUSED"}}, false},
                      PointsReply{"NoStatus", json{{"freePlayDailyCount", 3}}, false},
                      PointsReply{"NullStatus", json{{"status", nullptr}}, false},
                      PointsReply{"Unreadable", json{{"status", "OK_ADDED"}, {"freePlayDailyCount", "many"}}, false},
                      PointsReply{"NoData", json(nullptr), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointsDaoTest, NotAllowedCarriesTheDaysCount) {
  functions->reply("addPointsToUser", {{"status", "NOT-ALLOWED"}, {"freePlayDailyCount", 10}});
  std::shared_ptr<const AddPointsResultDto> got;
  PointsDao::sendScore(10, PointsSource::GAME_FREE_PLAY, [&](auto r) { got = r; });
  complete();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->status, "NOT-ALLOWED");
  EXPECT_EQ(got->freePlayDailyCount, 10);
}

TEST_F(PointsDaoTest, ARefusedScoreIsLoggedWithTheBackendsReasonAndReachesNoCallback) {
  const std::string reason = "argument \"pointsToAdd\" must be between 0 and 100";
  // The third member already combines status and reason; it is this text, not the bare reason,
  // that ends up in the log line.
  functions->fail("addPointsToUser", FunctionsFailure{"INVALID_ARGUMENT", reason, "INVALID_ARGUMENT: " + reason});
  bool called = false;
  // 150 is above the limit named in the reason, yet the DAO sends it: the range is enforced by the
  // backend, not by the client.
  PointsDao::sendScore(150, PointsSource::GAME_FREE_PLAY, [&](auto) { called = true; });
  complete();
  EXPECT_FALSE(called);
  EXPECT_TRUE(Log::contains("Score of 150 points not added: INVALID_ARGUMENT: " + reason));
}

class MetadataDaoTest : public test::BackendFixture {};

TEST_F(MetadataDaoTest, AReplyWithoutDbTimestampStillReachesTheCallback) {
  functions->reply("getDbMetadata", {{"challengeVersion", 8},
                                     {"currentTimestamp", 1700000500},
                                     {"lastWeeklyChallangeStart", 1699833600},
                                     {"currentWeeklyChallange", 12}});
  std::shared_ptr<const MetadataDto> got;
  MetadataDao::getMetadata([&](auto m) { got = m; }, [](auto&) { FAIL(); });
  ASSERT_EQ(functions->calls().at(0).name, "getDbMetadata");
  // The request carries no payload at all, which differs from sending an empty JSON object.
  EXPECT_FALSE(functions->calls().at(0).data.has_value());
  complete();
  ASSERT_NE(got, nullptr);
  // The key left out of the reply falls back to 0 and does not make the whole reply unreadable.
  EXPECT_EQ(got->dbTimestamp, 0);
  EXPECT_EQ(got->challengeVersion, 8);
  EXPECT_EQ(got->currentTimestamp, 1700000500);
  EXPECT_EQ(got->lastWeeklyChallangeStart, 1699833600);
  EXPECT_EQ(got->currentWeeklyChallange, 12);
  EXPECT_TRUE(Log::contains("Loaded metadata from function getDbMetadata"));
}

TEST_F(MetadataDaoTest, AFailedCallWritesItsLineAndReachesTheErrorCallback) {
  functions->fail("getDbMetadata", unavailable());
  FunctionsFailure got;
  MetadataDao::getMetadata([](auto) { FAIL(); }, [&](auto& f) { got = f; });
  complete();
  EXPECT_EQ(got.description, "UNAVAILABLE: backend down");
  // Comparing the whole vector also proves that the failure is written once, with no second error
  // line.
  EXPECT_EQ(errorLines(), std::vector<std::string>{
                              "Error while getting metadata from Nimbora function: getDbMetadata: UNAVAILABLE: backend down"});
}

}  // namespace
}  // namespace peelora
