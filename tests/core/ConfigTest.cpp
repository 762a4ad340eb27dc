/*
 * Checks where Config's getters take their values from: built-in defaults until a fetch succeeds,
 * then the values the service delivered. The fixture's serve() sets the service's answer, moves
 * the clock on by an hour and refreshes, so that each call really reaches the service. Tests about
 * caching move the clock themselves. Values travel as text and are converted by the getters.
 */
#include <ostream>

#include <gtest/gtest.h>

#include "ConfigFixture.hpp"
#include "core/Config.hpp"

namespace peelora {
namespace {

class ConfigTest : public test::ConfigFixture {};

TEST_F(ConfigTest, BeforeAnyFetchEveryGetterGivesItsDefault) {
  EXPECT_EQ(Config::challenge_points_goodAnswer(), 100);
  EXPECT_EQ(Config::challenge_points_scratching(), 100);
  EXPECT_EQ(Config::freePlay_points_goodAnswer(), 10);
  EXPECT_EQ(Config::freePlay_points_scratching(), 10);
  EXPECT_EQ(Config::freePlay_nrOfPicsPerGame(), 5);
  EXPECT_EQ(Config::finalScore_low(), "Could be better. Let's try again");
  EXPECT_EQ(Config::finalScore_lowmid(), "You are getting better!");
  EXPECT_EQ(Config::finalScore_mid(), "Nice! You are good scratcher!");
  EXPECT_EQ(Config::finalScore_midhigh(), "Great job!");
  EXPECT_EQ(Config::finalScore_high(), "Wow! You are the best!");
  EXPECT_EQ(Config::finalScore_max(), "Vatiscope? Is it you?");
  EXPECT_FALSE(Config::advertisements_on());
  // Reading a default must not trigger a fetch; only a refresh contacts the service.
  EXPECT_EQ(remote->serviceRequests(), 0);
}

TEST_F(ConfigTest, TheDefaultShareLinkIsTheGamesStorePage) {
  std::string link = Config::share_link();
  EXPECT_EQ(link.rfind("https://", 0), 0u) << link;
  EXPECT_NE(link.find("/store/apps/details?id=com.tollbeck.peelora"), std::string::npos) << link;
  // Compares the tail of the link, so nothing may follow the application id, not even a further
  // parameter.
  EXPECT_EQ(link.substr(link.size() - std::string("?id=com.tollbeck.peelora").size()), "?id=com.tollbeck.peelora");
}

TEST_F(ConfigTest, DefaultsAreHandedOverInTheirFixedOrder) {
  std::vector<std::string> keys;
  // The keys are collected in iteration order, so this fails on a reordered list as well as on a
  // missing or renamed key.
  for (const auto& [key, value] : Config::defaults()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"challenge_points_goodAnswer", "challenge_points_scratching",
                                            "freePlay_points_goodAnswer", "freePlay_points_scratching",
                                            "freePlay_nrOfPicsPerGame", "advertisements_on", "finalScore_low",
                                            "finalScore_lowmid", "finalScore_mid", "finalScore_midhig",
                                            "finalScore_high", "finalScore_max", "share_link"}));
}

TEST_F(ConfigTest, OnlyTheMisspeltKeyFeedsTheMidHighComment) {
  // The getter's name ends in "high", but the key it reads lacks the last letter. A value under
  // the full spelling is ignored and the default stays. The service is configured with the short
  // key, so correcting it in the code alone would lose the configured text.
  serve({{"finalScore_midhigh", "never read"}});
  EXPECT_EQ(Config::finalScore_midhigh(), "Great job!");
  serve({{"finalScore_midhig", "Very good!"}});
  EXPECT_EQ(Config::finalScore_midhigh(), "Very good!");
}

TEST_F(ConfigTest, FetchedValuesAnswerTheGettersOnceActivated) {
  serve({{"freePlay_points_goodAnswer", "15"}, {"advertisements_on", "true"}, {"share_link", "https://x.test/p"}});
  EXPECT_EQ(Config::freePlay_points_goodAnswer(), 15);
  EXPECT_TRUE(Config::advertisements_on());
  EXPECT_EQ(Config::share_link(), "https://x.test/p");
  // This expiry is why serve() moves the clock by a full hour: a smaller step could be answered
  // from the cache.
  EXPECT_EQ(remote->lastCacheExpiration(), std::chrono::minutes(30));
}

TEST_F(ConfigTest, AFailedFetchChangesNothing) {
  serve({{"freePlay_points_goodAnswer", "15"}});
  // Set before the second serve(), so 99 never arrives. The earlier 15 must survive, and a key
  // that was never served keeps its default.
  remote->setServiceFailing(true);
  serve({{"freePlay_points_goodAnswer", "99"}});
  EXPECT_EQ(Config::freePlay_points_goodAnswer(), 15);
  EXPECT_EQ(Config::challenge_points_goodAnswer(), 100);
}

TEST_F(ConfigTest, ASecondRefreshWithinThirtyMinutesDoesNotContactTheService) {
  Config::refreshRemoveValues();
  // 29 minutes is still inside the 30-minute expiry, so the count stays at 1. The 2 minutes added
  // below make 31, and the next refresh goes out.
  remote->advanceClock(std::chrono::minutes(29));
  Config::refreshRemoveValues();
  EXPECT_EQ(remote->serviceRequests(), 1);
  remote->advanceClock(std::chrono::minutes(2));
  Config::refreshRemoveValues();
  EXPECT_EQ(remote->serviceRequests(), 2);
}

// `served` is text because that is how the service delivers every value; `read` is what the getter
// must return for it.
struct IntCase {
  const char* name;
  const char* served;
  int32_t read;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << c.name; }

class ConfigIntegers : public test::ConfigFixture, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ConfigIntegers, KeepTheLow32Bits) {
  serve({{"challenge_points_goodAnswer", GetParam().served}});
  EXPECT_EQ(Config::challenge_points_goodAnswer(), GetParam().read);
}

// Numbers beyond 32 bits wrap instead of failing: 4294967396 is 2^32 + 100, so 100 remains, and
// 2147483648 is 2^31, whose bits read as the smallest int32. That value is written as -2147483647
// - 1 because 2147483648 does not fit an int literal before the minus is applied.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigIntegers,
                         ::testing::Values(IntCase{"Plain", "250", 250}, IntCase{"Negative", "-3", -3},
                                           IntCase{"JustAbove", "4294967396", 100},
                                           IntCase{"Int32MaxPlusOne", "2147483648", -2147483647 - 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace peelora
