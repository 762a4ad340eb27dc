/*
 * Checks how the daily challenge and free play calls turn backend replies into records, and which
 * replies they refuse. A test registers a reply, starts the call, looks at the recorded request if
 * it matters, and then lets complete() run the conversion and the callbacks. The tables start from
 * a good reply and spoil one thing in it, so a failure points to one rule. Text fields may be null
 * but not absent, and a reply that breaks a rule ends in the error callback as INTERNAL.
 */
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "BackendFixture.hpp"
#include "backend/DailyChallengeDao.hpp"
#include "backend/FreePlayBackendDao.hpp"

namespace peelora {
namespace {

using json = nlohmann::json;

class PictureCallsTest : public test::BackendFixture {
 protected:
  static json challenge(json pictures) {
    // The extra "ignored" key shows that unknown keys do not make a reply invalid.
    return {{"status", "READY"}, {"challengeVersion", 41}, {"lastStarted", 1700000000},
            {"currentTimestamp", 1700003600}, {"pictures", std::move(pictures)}, {"ignored", "x"}};
  }
};

TEST_F(PictureCallsTest, TheDailyChallengeIsBuiltKeyByKeyInTheBackendsOrder) {
  // The first picture is built without its scaled flag, to show that an absent flag is read as
  // false.
  functions->reply("dailyChallengePictures", challenge({picture(1, false), picture(2), picture(3)}));
  ChallengePtr got;
  DailyChallengeDao::getChallengeDetails([&](ChallengePtr c) { got = c; }, [](auto&) { FAIL(); });
  // The request is recorded when the call starts, so it can be checked before any reply has been
  // delivered.
  ASSERT_EQ(functions->calls().at(0).data, json({{"userId", DEVICE_ID}}));
  complete();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->status, "READY");
  EXPECT_EQ(got->version, 41);
  EXPECT_EQ(got->lastDailyChallangeStart, 1700000000);
  EXPECT_EQ(got->currentTimestamp, 1700003600);
  ASSERT_EQ(got->pictures.size(), 3u);
  EXPECT_EQ(got->pictures[0]->url, "http://127.0.0.1/pictures/1.png");
  EXPECT_EQ(got->pictures[2]->url, "http://127.0.0.1/pictures/3.png");
  EXPECT_FALSE(got->pictures[0]->shouldBeScaled);  // absent flag
  EXPECT_TRUE(got->pictures[1]->shouldBeScaled);
  // The picture keeps its own -1 and does not take over the challenge's version, 41.
  EXPECT_EQ(got->pictures[1]->challengeVersion, -1);
  EXPECT_FALSE(got->pictures[1]->allowedFreePlay);
  EXPECT_EQ(got->pictures[1]->option1->name, "Fox");
  EXPECT_TRUE(got->pictures[1]->option1->correct);
  EXPECT_TRUE(Log::contains("Loaded 3 daily challenge pictures"));
}

TEST_F(PictureCallsTest, AnEmptyChallengeStillReachesTheSuccessCallback) {
  functions->reply("dailyChallengePictures", challenge(json::array()));
  ChallengePtr got;
  DailyChallengeDao::getChallengeDetails([&](ChallengePtr c) { got = c; }, [](auto&) { FAIL(); });
  complete();
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(got->pictures.empty());
  EXPECT_TRUE(Log::contains("Loaded 0 daily challenge pictures"));
}

TEST_F(PictureCallsTest, ANullStatusGivesARecordWithANullStatus) {
  json reply = challenge(json::array());
  // The key is present with a null value, which is accepted. Leaving the key out is refused, as
  // the "NoStatus" row below shows.
  reply["status"] = nullptr;
  functions->reply("dailyChallengePictures", reply);
  ChallengePtr got;
  DailyChallengeDao::getChallengeDetails([&](ChallengePtr c) { got = c; }, [](auto&) { FAIL(); });
  complete();
  ASSERT_NE(got, nullptr);
  EXPECT_FALSE(got->status.has_value());
}

// A reply spoilt in one way, for the tables of refused replies below.
struct Spoilt {
  const char* name;
  // Changes the JSON in place and may replace it altogether, as the rows do that turn it into a
  // list or a number.
  std::function<void(json&)> spoil;
};

void PrintTo(const Spoilt& c, std::ostream* os) { *os << c.name; }

class DailyChallengeRefuses : public test::BackendFixture, public ::testing::WithParamInterface<Spoilt> {};

TEST_P(DailyChallengeRefuses, EndsInTheErrorCallbackNotTheSuccessCallback) {
  json reply = {{"status", "READY"}, {"challengeVersion", 41}, {"lastStarted", 1700000000},
                {"currentTimestamp", 1700003600}, {"pictures", {picture(1)}}};
  // The reply is good up to this point, so the one change made here is the reason for the refusal.
  GetParam().spoil(reply);
  functions->reply("dailyChallengePictures", reply);
  int failures = 0;
  DailyChallengeDao::getChallengeDetails([](ChallengePtr) { FAIL(); }, [&](auto&) { ++failures; });
  complete();
  EXPECT_EQ(failures, 1);
  ASSERT_EQ(errorLines().size(), 1u);
  // The text after the status differs from row to row, so the check covers just the fixed start of
  // the line.
  EXPECT_EQ(errorLines()[0].rfind("Error while getting pictures from Nimbora function dailyChallengePictures:INTERNAL: ", 0),
            0u)
      << errorLines()[0];
}

// Types are checked strictly and nothing is converted: 41.0 is refused as a version although it is
// a whole number, and so is a timestamp given as text. One bad picture is enough to refuse the
// whole challenge.
INSTANTIATE_TEST_SUITE_P(
    Cases, DailyChallengeRefuses,
    ::testing::Values(
        Spoilt{"NoLastStarted", [](json& r) { r.erase("lastStarted"); }},
        Spoilt{"FloatingVersion", [](json& r) { r["challengeVersion"] = 41.0; }},
        Spoilt{"TimestampAsText", [](json& r) { r["currentTimestamp"] = "1700003600"; }},
        Spoilt{"NoStatus", [](json& r) { r.erase("status"); }},
        Spoilt{"PicturesNotAList", [](json& r) { r["pictures"] = json::object(); }},
        Spoilt{"NoPictures", [](json& r) { r.erase("pictures"); }},
        Spoilt{"ResultIsNoDictionary", [](json& r) { r = json::array(); }},
        Spoilt{"NullScaledFlag", [](json& r) { r["pictures"][0]["shouldBeScaled"] = nullptr; }},
        Spoilt{"PictureWithoutUrl", [](json& r) { r["pictures"][0].erase("url"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureCallsTest, MarkingTheChallengeDoneSendsTheVersionAndLogsTheReply) {
  functions->reply("markChallengeDone", {{"status", "OK"}});
  // 5000000000 is above 4294967295, the largest unsigned 32-bit value, so the version would arrive
  // changed if any step narrowed it to 32 bits.
  DailyChallengeDao::markChallengeCompleted(5000000000LL);
  auto calls = functions->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "markChallengeDone");
  EXPECT_EQ(calls[0].data, json({{"userId", DEVICE_ID}, {"challengeVersion", 5000000000LL}}));
  complete();
  EXPECT_EQ(Log::captured(), (std::vector<std::string>{"About to mark challenge as completed",
                                                       R"(Challenge marked as done {"status":"OK"})"}));
}

TEST_F(PictureCallsTest, AFailedMarkingEndsSilently) {
  functions->fail("markChallengeDone", unavailable());
  DailyChallengeDao::markChallengeCompleted(7);
  complete();
  // Marking takes no callbacks and logs no error line, so a failure can be told only by the
  // missing "marked as done" line.
  EXPECT_EQ(Log::captured(), std::vector<std::string>{"About to mark challenge as completed"});
}

TEST_F(PictureCallsTest, AFreePlayBundleComesInTheBackendsOrder) {
  // The "served" count is an extra key that the call passes over. The number logged below matches
  // the list.
  functions->reply("freePlayPicturesBundle", {{"pictures", {picture(1), picture(2)}}, {"served", 2}});
  PictureList got;
  FreePlayBackendDao::getNextPicuturesBundle([&](PictureList p) { got = p; }, [](auto&) { FAIL(); });
  EXPECT_EQ(functions->calls().at(0).data, json({{"userId", DEVICE_ID}}));
  complete();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->url, "http://127.0.0.1/pictures/1.png");
  EXPECT_EQ(got[1]->url, "http://127.0.0.1/pictures/2.png");
  EXPECT_TRUE(Log::contains("Loaded 2 free play pictures"));
}

class FreePlayBundleRefuses : public test::BackendFixture, public ::testing::WithParamInterface<Spoilt> {};

TEST_P(FreePlayBundleRefuses, APictureOfTheWrongShape) {
  json reply = {{"pictures", {picture(1), picture(2)}}};
  // Spoils the second picture and leaves the first one good, which proves that the bundle is
  // refused as a whole and not handed over in part.
  GetParam().spoil(reply["pictures"][1]);
  functions->reply("freePlayPicturesBundle", reply);
  FunctionsFailure failure;
  FreePlayBackendDao::getNextPicuturesBundle([](PictureList) { FAIL(); }, [&](auto& f) { failure = f; });
  complete();
  EXPECT_EQ(failure.status, "INTERNAL");
  ASSERT_EQ(errorLines().size(), 1u);
  EXPECT_EQ(errorLines()[0].rfind("Error while getting free play pictures: INTERNAL: ", 0), 0u) << errorLines()[0];
}

// The flags must be real booleans: null and 1 are both refused. Each picture needs all four
// options, and every option must be an object with its name key present.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreePlayBundleRefuses,
    ::testing::Values(Spoilt{"NullScaledFlag", [](json& p) { p["shouldBeScaled"] = nullptr; }},
                      Spoilt{"ScaledFlagAsNumber", [](json& p) { p["shouldBeScaled"] = 1; }},
                      Spoilt{"NoCategory", [](json& p) { p.erase("category"); }},
                      Spoilt{"NoFourthOption", [](json& p) { p.erase("option4"); }},
                      Spoilt{"OptionNotADictionary", [](json& p) { p["option2"] = "Wolf"; }},
                      Spoilt{"OptionWithoutName", [](json& p) { p["option1"].erase("name"); }},
                      Spoilt{"NullCorrectFlag", [](json& p) { p["option3"]["correct"] = nullptr; }},
                      Spoilt{"PictureNotADictionary", [](json& p) { p = 5; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureCallsTest, NullTextsInAPictureAreKeptAsNull) {
  json p = picture(1);
  p["category"] = nullptr;
  p["option2"]["name"] = nullptr;
  // Calls the converter directly, with no backend reply involved. at(0) throws on an empty list,
  // so a dropped picture would fail the test clearly.
  PicturePtr converted = DailyChallengeDao::picturesListToDtos(json::array({p})).at(0);
  EXPECT_FALSE(converted->category.has_value());
  EXPECT_FALSE(converted->option2->name.has_value());
  EXPECT_EQ(FreePlayBackendDao::optionDictToDto(option("Cat", true))->name, "Cat");
}

}  // namespace
}  // namespace peelora
