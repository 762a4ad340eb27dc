/*
 * Pins down when the game stops waiting for a picture. Times are handed to PictureAttempts as
 * plain seconds, so thirty seconds pass without any waiting. The tests go from the ordinary
 * limits, three failed loads or thirty seconds, to the change of picture, and then to the tighter
 * limits that hold after the first gaveUp until the next reset.
 */
#include <gtest/gtest.h>

#include "rounds/PictureAttempts.hpp"

namespace peelora {
namespace {

class PictureAttemptsTest : public ::testing::Test {
 protected:
  // The attempts are static state shared by the whole process, so they are cleared on both sides
  // of a test.
  void SetUp() override { PictureAttempts::reset(); }
  void TearDown() override { PictureAttempts::reset(); }
};

TEST_F(PictureAttemptsTest, APictureIsGivenUpWhenItFailedInThreeLoadsNotForManyFailuresInOne) {
  const std::string url = "http://127.0.0.1/pictures/1.png";
  PictureAttempts::beginLoad(url, 0.0);
  // Ten failures within one load count as one failed load, so after the next load fails at 11.0
  // the tally is two, still below the limit.
  for (int i = 0; i < 10; ++i) PictureAttempts::failed(url);
  EXPECT_FALSE(PictureAttempts::givenUp(url, 10.0));
  PictureAttempts::beginLoad(url, 11.0);
  PictureAttempts::failed(url);
  EXPECT_FALSE(PictureAttempts::givenUp(url, 12.0));
  PictureAttempts::beginLoad(url, 13.0);
  EXPECT_FALSE(PictureAttempts::givenUp(url, 13.0)) << "the third load has not failed yet";
  PictureAttempts::failed(url);
  EXPECT_TRUE(PictureAttempts::givenUp(url, 14.0));
}

TEST_F(PictureAttemptsTest, APictureThatNeverArrivesIsGivenUpThirtySecondsAfterItsFirstLoad) {
  const std::string url = "http://127.0.0.1/pictures/hangs.png";
  PictureAttempts::beginLoad(url, 100.0);
  // The limit includes its end: 29.9 seconds after the first load is still in time, 30.0 is not.
  // Had the reload at 115.0 restarted the clock, the picture would have lasted until 145.0.
  EXPECT_FALSE(PictureAttempts::givenUp(url, 129.9));
  PictureAttempts::beginLoad(url, 115.0);  // a reload does not restart the clock
  EXPECT_TRUE(PictureAttempts::givenUp(url, 130.0));
}

TEST_F(PictureAttemptsTest, AnotherPictureOrAForgottenOneStartsAfresh) {
  const std::string a = "http://127.0.0.1/pictures/a.png";
  const std::string b = "http://127.0.0.1/pictures/b.png";
  PictureAttempts::beginLoad(a, 0.0);
  PictureAttempts::failed(a);
  PictureAttempts::beginLoad(b, 1.0);
  EXPECT_FALSE(PictureAttempts::givenUp(a, 100.0)) << "only the latest picture is followed";
  // The clock of b starts at its own first load, so 1.0 + 30 gives 31.0, whatever time a had used
  // before.
  EXPECT_TRUE(PictureAttempts::givenUp(b, 31.0));
  PictureAttempts::reset();
  PictureAttempts::beginLoad(b, 40.0);
  EXPECT_FALSE(PictureAttempts::givenUp(b, 41.0));
}

TEST_F(PictureAttemptsTest, OnceAPictureIsGivenUpTheOthersGetOneTryEachWithinTheLastTriesTime) {
  const std::string a = "http://127.0.0.1/pictures/a.png";
  const std::string b = "http://127.0.0.1/pictures/b.png";
  const std::string c = "http://127.0.0.1/pictures/c.png";
  PictureAttempts::beginLoad(a, 0.0);
  EXPECT_FALSE(PictureAttempts::roundGivenUp(29.0));
  PictureAttempts::gaveUp(a, 30.0);
  EXPECT_FALSE(PictureAttempts::givenUp(a, 30.0)) << "a given-up picture is no longer followed";
  PictureAttempts::beginLoad(b, 30.0);
  EXPECT_FALSE(PictureAttempts::givenUp(b, 30.5));
  PictureAttempts::failed(b);
  EXPECT_TRUE(PictureAttempts::givenUp(b, 30.5)) << "one failure is enough";
  PictureAttempts::gaveUp(b, 30.5);
  PictureAttempts::beginLoad(c, 30.5);
  // Counted from the moment a was given up, 30.0, and not from b's give-up at 30.5, which would
  // move the end half a second later and fail the check at end.
  const double end = 30.0 + PictureAttempts::LAST_TRIES_SECONDS;
  EXPECT_FALSE(PictureAttempts::givenUp(c, end - 0.1));
  EXPECT_TRUE(PictureAttempts::givenUp(c, end)) << "the last tries share their time from the first give-up";
  EXPECT_TRUE(PictureAttempts::roundGivenUp(end));
  PictureAttempts::reset();
  EXPECT_FALSE(PictureAttempts::roundGivenUp(end)) << "a new round, or a restart, starts afresh";
  PictureAttempts::beginLoad(c, end);
  PictureAttempts::failed(c);
  // After the reset a single failure no longer suffices, so the ordinary limits are back.
  EXPECT_FALSE(PictureAttempts::givenUp(c, end + 1.0));
}

}  // namespace
}  // namespace peelora
