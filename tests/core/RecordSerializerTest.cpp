/*
 * Pins down how records travel between DTO structs and JSON text. Writing is compared with literal
 * strings, so a changed field order or initial value shows up at once. Reading is lenient about
 * keys but strict about values: absent and unknown keys pass, while a value of the wrong type
 * throws RecordFormatError. The tests call toJson and fromJson directly and share nothing but a
 * sample picture.
 */
#include <ostream>

#include <gtest/gtest.h>

#include "core/AddPointsResultDto.hpp"
#include "core/CreateUserResponse.hpp"
#include "core/LeaderboardDto.hpp"
#include "core/MetadataDto.hpp"
#include "core/PictureDto.hpp"
#include "core/RecordSerializer.hpp"
#include "core/UserDto.hpp"

namespace peelora {
namespace {

// Gives all nine fields a value. Option three has no name, so the null form of a string is written
// and read along with the filled one.
PictureDto fullPicture() {
  PictureDto p;
  p.category = "Animals";
  p.url = "http://127.0.0.1/pictures/fox.png";
  p.shouldBeScaled = true;
  p.allowedFreePlay = true;
  p.challengeVersion = 42;
  p.option1 = std::make_shared<OptionDto>("Fox", true);
  p.option2 = std::make_shared<OptionDto>("Wolf", false);
  p.option3 = std::make_shared<OptionDto>(std::nullopt, false);
  p.option4 = std::make_shared<OptionDto>("Dog", false);
  return p;
}

TEST(RecordSerializer, WritesAPictureAsCompactJsonInFieldOrder) {
  // Comparing the whole text fixes the key order, the lack of whitespace and the fact that a
  // missing name is written as null rather than left out.
  EXPECT_EQ(RecordSerializer::toJson(fullPicture()),
            R"({"category":"Animals","url":"http://127.0.0.1/pictures/fox.png","shouldBeScaled":true,)"
            R"("allowedFreePlay":true,"challengeVersion":42,"option1":{"name":"Fox","correct":true},)"
            R"("option2":{"name":"Wolf","correct":false},"option3":{"name":null,"correct":false},)"
            R"("option4":{"name":"Dog","correct":false}})");
}

TEST(RecordSerializer, APictureWrittenAndReadBackKeepsAllNineFields) {
  PictureDto back = RecordSerializer::fromJson<PictureDto>(RecordSerializer::toJson(fullPicture()));
  EXPECT_EQ(back.category, "Animals");
  EXPECT_EQ(back.url, "http://127.0.0.1/pictures/fox.png");
  EXPECT_TRUE(back.shouldBeScaled);
  EXPECT_TRUE(back.allowedFreePlay);
  EXPECT_EQ(back.challengeVersion, 42);
  // The options are pointers, so they are asserted before being dereferenced.
  ASSERT_TRUE(back.option1 && back.option2 && back.option3 && back.option4);
  EXPECT_EQ(back.option1->name, "Fox");
  EXPECT_TRUE(back.option1->correct);
  EXPECT_EQ(back.option2->name, "Wolf");
  EXPECT_FALSE(back.option3->name.has_value());
  EXPECT_EQ(back.option4->name, "Dog");
}

TEST(RecordSerializer, AbsentKeysLeaveInitialValuesAndNestedRecordsAreNeverNull) {
  PictureDto picture = RecordSerializer::fromJson<PictureDto>(R"({"category":"Food"})");
  // The initial value is -1, not 0, so an absent version stays distinct from a version numbered 0.
  EXPECT_EQ(picture.challengeVersion, -1);
  EXPECT_FALSE(picture.url.has_value());
  // The JSON names no options, yet the option objects exist with their initial values, so a reader
  // of a partial picture can use option1->name without a null check first.
  ASSERT_TRUE(picture.option1 && picture.option4);
  EXPECT_FALSE(picture.option1->name.has_value());
  EXPECT_FALSE(picture.option1->correct);

  UserDto user = RecordSerializer::fromJson<UserDto>(R"({"username":"someone"})");
  EXPECT_EQ(user.lastWeeklyPosition, -1);
  EXPECT_EQ(user.lastWeeklyVersion, -1);
  EXPECT_TRUE(user.weeklyPoints.empty());
  EXPECT_FALSE(user.isPremium);

  EXPECT_TRUE(RecordSerializer::fromJson<LeaderboardDto>("{}").topPlayers.empty());
  // An explicit null for a list reads the same as an absent key: an empty list.
  EXPECT_TRUE(RecordSerializer::fromJson<LeaderboardDto>(R"({"topPlayers":null})").topPlayers.empty());
}

TEST(RecordSerializer, CreateUserResponseCarriesTheStatusAndEveryUserField) {
  // The reply is flat, with the status beside the user's fields, so one object receives both.
  auto response = RecordSerializer::fromJson<CreateUserResponse>(
      R"({"status":"CREATED","username":"player1","weeklyPoints":[{"version":7,"points":30}],)"
      R"("currentWeeklyPoints":30,"lastWeeklyPosition":3,"lastWeeklyVersion":6,"isPremium":true})");
  EXPECT_EQ(response.status, "CREATED");
  EXPECT_EQ(response.username, "player1");
  ASSERT_EQ(response.weeklyPoints.size(), 1u);
  EXPECT_EQ(response.weeklyPoints[0].version, 7);
  EXPECT_EQ(response.weeklyPoints[0].points, 30);
  EXPECT_EQ(response.currentWeeklyPoints, 30);
  EXPECT_EQ(response.lastWeeklyPosition, 3);
  EXPECT_EQ(response.lastWeeklyVersion, 6);
  EXPECT_TRUE(response.isPremium);
}

TEST(RecordSerializer, UnknownKeysOfABackendReplyAreIgnored) {
  // The unknown key holds a nested object with a list inside. It has to be skipped as a whole, or
  // the known key at the end of the text would not be read.
  auto metadata = RecordSerializer::fromJson<MetadataDto>(
      R"({"currentTimestamp":1700000000,"somethingNew":{"deep":[1,2]},"deviceId":"x","currentWeeklyChallange":12})");
  EXPECT_EQ(metadata.currentTimestamp, 1700000000);
  EXPECT_EQ(metadata.currentWeeklyChallange, 12);
  EXPECT_EQ(metadata.dbTimestamp, 0);
}

TEST(RecordSerializer, NestedListsOfRecordsRead) {
  auto board = RecordSerializer::fromJson<LeaderboardDto>(
      R"({"topPlayers":[{"username":"a","currentWeeklyPoints":9},{"username":"b"}],"playerPoints":4})");
  ASSERT_EQ(board.topPlayers.size(), 2u);
  EXPECT_EQ(board.topPlayers[0]->username, "a");
  EXPECT_EQ(board.topPlayers[0]->currentWeeklyPoints, 9);
  // Initial values apply to each list element separately: the second player's JSON has only a
  // name.
  EXPECT_EQ(board.topPlayers[1]->lastWeeklyVersion, -1);
  EXPECT_EQ(board.playerPoints, 4);
}

TEST(RecordSerializer, NullStringsRoundTripAsNull) {
  UserDto user;
  // An untouched user is written in full, with null and an empty list spelled out instead of
  // omitted.
  EXPECT_EQ(RecordSerializer::toJson(user),
            R"({"username":null,"weeklyPoints":[],"currentWeeklyPoints":0,"lastWeeklyPosition":-1,)"
            R"("lastWeeklyVersion":-1,"isPremium":false})");
  EXPECT_FALSE(RecordSerializer::fromJson<UserDto>(R"({"username":null})").username.has_value());
}

struct BadInput {
  const char* name;
  const char* json;
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class RecordSerializerRefuses : public ::testing::TestWithParam<BadInput> {};

TEST_P(RecordSerializerRefuses, WithAClearErrorInsteadOfAGuess) {
  EXPECT_THROW(RecordSerializer::fromJson<AddPointsResultDto>(GetParam().json), RecordFormatError);
}

// Null is accepted for a string or list field but not as the whole document. Numbers are not
// converted: "3" is not read as 3 and 2.5 is not cut to 2. 2147483648 is one more than the largest
// 32-bit signed integer and must fail rather than wrap to a negative count.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordSerializerRefuses,
    ::testing::Values(BadInput{"NotJson", "{\"status\":"}, BadInput{"NotAnObject", "[1,2]"},
                      BadInput{"TopLevelNull", "null"}, BadInput{"NumberAsText", R"({"freePlayDailyCount":"3"})"},
                      BadInput{"FractionForInteger", R"({"freePlayDailyCount":2.5})"},
                      BadInput{"Int32Overflow", R"({"freePlayDailyCount":2147483648})"},
                      BadInput{"StatusAsNumber", R"({"status":5})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordSerializer, AWrongNestedValueNamesItsPlace) {
  try {
    // The first player is valid, so the index in the message has to come from the failing element.
    // Indices count from zero, which makes the second player topPlayers[1].
    RecordSerializer::fromJson<LeaderboardDto>(R"({"topPlayers":[{"username":"a"},{"isPremium":"yes"}]})");
    // Reached only when nothing was thrown; without it the test would pass silently in that case.
    FAIL() << "expected an error";
  } catch (const RecordFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("topPlayers[1].isPremium"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace peelora
