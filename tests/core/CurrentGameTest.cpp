/*
 * Checks the rules of a game session held in CurrentGame: rounds, points, score percentage and the
 * correct answer's name. The session is static state shared by the whole process, so the fixture
 * resets it before and after each test. Point amounts and the free-play round count come from
 * Config, which is why tests serve values first and start the game afterwards. Starting a game
 * sets type, round, round count and points, but leaves picture and round points alone.
 */
#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include "ConfigFixture.hpp"
#include "core/CurrentGame.hpp"

namespace peelora {
namespace {

using GameType = CurrentGame::GameType;

// Every case starts from the session of a fresh run.
class CurrentGameTest : public test::ConfigFixture {
 protected:
  // The base goes first so that a fresh config client is installed; values served by an earlier
  // test can then no longer influence this one.
  void SetUp() override {
    ConfigFixture::SetUp();
    CurrentGame::reset();
  }
  // Static state would otherwise leak into whichever test runs next in the same process.
  void TearDown() override { CurrentGame::reset(); }
};

TEST_F(CurrentGameTest, AFreshStartIsRoundOneOfFiveWithNoPointsInFreePlay) {
  EXPECT_EQ(CurrentGame::currentRound, 1);
  EXPECT_EQ(CurrentGame::numberOfRounds, 5);
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 0);
  EXPECT_EQ(CurrentGame::gameType, GameType::FREE_PLAY);
  EXPECT_EQ(CurrentGame::gameTypeName(GameType::FREE_PLAY), "FREE_PLAY");
  EXPECT_EQ(CurrentGame::gameTypeName(GameType::CHALLENGE), "CHALLENGE");
}

TEST_F(CurrentGameTest, InitialisersResetTheSessionButKeepThePreviousRoundsPicture) {
  auto picture = std::make_shared<PictureDto>();
  CurrentGame::picture = picture;
  // 7 is none of the configured amounts, so finding it again at the end shows that neither
  // initialiser wrote to the field.
  CurrentGame::currentRoundPoints = 7;
  CurrentGame::initializeNewChellange(3);
  // Makes the session differ from a fresh one in type, round and points before the second game
  // starts. Otherwise the checks for round 1 and 0 points would pass without any reset.
  CurrentGame::addPointsForCorrectAnswer();
  CurrentGame::nextRound();
  EXPECT_EQ(CurrentGame::gameType, GameType::CHALLENGE);
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 100);

  // The round count is taken over when the game starts, so the value has to be served before
  // initializeNewFreeGame().
  serve({{"freePlay_nrOfPicsPerGame", "4"}});
  CurrentGame::initializeNewFreeGame();
  EXPECT_EQ(CurrentGame::gameType, GameType::FREE_PLAY);
  EXPECT_EQ(CurrentGame::currentRound, 1);
  EXPECT_EQ(CurrentGame::numberOfRounds, 4);
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 0);
  EXPECT_EQ(CurrentGame::picture, picture);
  EXPECT_EQ(CurrentGame::currentRoundPoints, 7);
}

TEST_F(CurrentGameTest, TheLastRoundIsReachedAtTheRoundCountAndStaysReached) {
  CurrentGame::initializeNewChellange(2);
  EXPECT_FALSE(CurrentGame::isLastRound());
  CurrentGame::nextRound();
  EXPECT_TRUE(CurrentGame::isLastRound());
  // With two rounds, round 1 is not the last and round 2 is. This step goes past the count, so a
  // plain equality test in isLastRound() would turn false again.
  CurrentGame::nextRound();
  EXPECT_TRUE(CurrentGame::isLastRound());
}

TEST_F(CurrentGameTest, AmountsFollowTheGameTypeAndAConfigurationChangedMidGame) {
  CurrentGame::initializeNewFreeGame();
  CurrentGame::resetCurrentRoundPoints();
  EXPECT_EQ(CurrentGame::currentRoundPoints, 10);
  EXPECT_EQ(CurrentGame::amountOfPoints_goodAnswer(), 10);
  CurrentGame::initializeNewChellange(5);
  EXPECT_EQ(CurrentGame::amountOfPoints_scratching(), 100);
  // No new game is started in between: the amount goes from 100 to 250 because it is read from the
  // configuration at each call and not stored at the start.
  serve({{"challenge_points_scratching", "250"}});
  EXPECT_EQ(CurrentGame::amountOfPoints_scratching(), 250);
  // 7 is not a named game type. Both amounts must then be 0 instead of falling back to those of a
  // real type.
  CurrentGame::gameType = static_cast<GameType>(7);
  EXPECT_EQ(CurrentGame::amountOfPoints_goodAnswer(), 0);
  EXPECT_EQ(CurrentGame::amountOfPoints_scratching(), 0);
}

// One game and its expected score. The two amounts are text because they go through the config
// service; `percent` is a whole number, while `ratio` keeps the fraction.
struct ScoreCase {
  const char* name;
  int32_t rounds;
  const char* goodAnswer;
  const char* scratching;
  int32_t points;
  int32_t percent;
  float ratio;
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }

// Derives from CurrentGameTest, not directly from ConfigFixture, so that the parameterised cases
// get the session reset as well.
class CurrentGameScore : public CurrentGameTest, public ::testing::WithParamInterface<ScoreCase> {};

// The percentage is truncated toward zero; a maximum of 0 gives 0 rather than a division by zero.
TEST_P(CurrentGameScore, PercentAndRatioOfTheGamesMaximum) {
  const ScoreCase& c = GetParam();
  serve({{"freePlay_nrOfPicsPerGame", std::to_string(c.rounds)},
         {"freePlay_points_goodAnswer", c.goodAnswer},
         {"freePlay_points_scratching", c.scratching}});
  CurrentGame::initializeNewFreeGame();
  CurrentGame::addPoints(c.points);
  EXPECT_EQ(CurrentGame::getCurrentPointsPercent(), c.percent);
  EXPECT_FLOAT_EQ(CurrentGame::getCurrentPointsRatio(), c.ratio);
}

// The maximum is rounds * (goodAnswer + scratching). TwoOfThree: 1 * (2 + 1) = 3, and 2 of 3 is
// 66.67, cut to 66. OneShortOfTwoHundred: 199 of 200 is 99.5, cut to 99. TwentyNineOfHundred
// guards against computing through a fraction: 0.29 * 100 in double lies just below 29 and would
// be cut to 28. In HugeAmountsDoNotOverflow the two amounts alone add up to 4000000000, beyond
// int32, and the maximum is 20000000000, so the arithmetic needs a wider type to arrive at 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentGameScore,
    ::testing::Values(ScoreCase{"HalfAndALittle", 5, "10", "10", 55, 55, 0.55f},
                      ScoreCase{"TwoOfThree", 1, "2", "1", 2, 66, 2.0f / 3.0f},
                      ScoreCase{"OneShortOfTwoHundred", 5, "20", "20", 199, 99, 0.995f},
                      ScoreCase{"TwentyNineOfHundred", 5, "10", "10", 29, 29, 0.29f},
                      ScoreCase{"Everything", 5, "10", "10", 100, 100, 1.0f},
                      ScoreCase{"AboveTheMaximumIsNotClamped", 1, "10", "10", 30, 150, 1.5f},
                      ScoreCase{"BothAmountsZero", 5, "0", "0", 0, 0, 0.0f},
                      ScoreCase{"NoRounds", 0, "10", "10", 10, 0, 0.0f},
                      ScoreCase{"HugeAmountsDoNotOverflow", 5, "2000000000", "2000000000", 2000000000, 10, 0.1f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurrentGameTest, HugeConfiguredAmountsStopTheTotalAtItsLimitsInsteadOfWrappingAround) {
  serve({{"freePlay_points_goodAnswer", "2000000000"}});
  CurrentGame::initializeNewFreeGame();
  CurrentGame::addPointsForCorrectAnswer();
  // The second answer would bring the total to 4000000000, above the int32 limit of 2147483647, so
  // it stops there. The single point added next must not tip it over into a negative number.
  CurrentGame::addPointsForCorrectAnswer();
  EXPECT_EQ(CurrentGame::getCurrentPoints(), std::numeric_limits<int32_t>::max());
  CurrentGame::addPoints(1);
  EXPECT_EQ(CurrentGame::getCurrentPoints(), std::numeric_limits<int32_t>::max());

  serve({{"freePlay_points_goodAnswer", "-2000000000"}});
  // Starting again puts the total back to 0. Without that the negative amounts would be subtracted
  // from the upper limit and never reach the lower one.
  CurrentGame::initializeNewFreeGame();
  CurrentGame::addPointsForCorrectAnswer();
  CurrentGame::addPoints(-2000000000);
  EXPECT_EQ(CurrentGame::getCurrentPoints(), std::numeric_limits<int32_t>::min());
}

TEST_F(CurrentGameTest, AWrongAnswerLeavesThePointsWhateverTheRoundStillHeld) {
  CurrentGame::initializeNewFreeGame();
  CurrentGame::resetCurrentRoundPoints();
  ASSERT_GT(CurrentGame::currentRoundPoints, 0);
  EXPECT_EQ(CurrentGame::getCurrentPoints(), 0);
}

// Which of the four options are marked correct, in slot order, and the name expected for that
// pattern.
struct AnswerCase {
  const char* name;
  bool correct[4];
  const char* expected;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class CorrectAnswerName : public CurrentGameTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CorrectAnswerName, IsTheFirstOptionMarkedCorrect) {
  auto picture = std::make_shared<PictureDto>();
  const char* names[4] = {"Fox", "Wolf", "Cat", "Dog"};
  // The picture has four separately named members instead of an array; pointers to them let the
  // loop fill slot i with name i and flag i.
  OptionPtr* slots[4] = {&picture->option1, &picture->option2, &picture->option3, &picture->option4};
  for (int i = 0; i < 4; ++i) {
    *slots[i] = std::make_shared<OptionDto>(names[i], GetParam().correct[i]);
  }
  CurrentGame::picture = picture;
  EXPECT_EQ(CurrentGame::getCorrectAnswerName(), GetParam().expected);
}

// TwoMarked flags Wolf and Cat, and the earlier slot wins. NoneMarked must give an empty name, so
// callers get a usable string even for a picture without a correct option.
INSTANTIATE_TEST_SUITE_P(Cases, CorrectAnswerName,
                         ::testing::Values(AnswerCase{"First", {true, false, false, false}, "Fox"},
                                           AnswerCase{"Last", {false, false, false, true}, "Dog"},
                                           AnswerCase{"TwoMarked", {false, true, true, false}, "Wolf"},
                                           AnswerCase{"NoneMarked", {false, false, false, false}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace peelora
