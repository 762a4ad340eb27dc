#include <gtest/gtest.h>

#include "rounds/PictureAttempts.hpp"

namespace peelora {
namespace {

class PictureAttemptsTest : public ::testing::Test {
 protected:
  void SetUp() override { PictureAttempts::reset(); }
  void TearDown() override { PictureAttempts::reset(); }
};

TEST_F(PictureAttemptsTest, APictureIsGivenUpWhenItFailedInThreeLoadsNotForManyFailuresInOne) {
  const std::string url = "http://127.0.0.1/pictures/1.png";
  PictureAttempts::beginLoad(url, 0.0);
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
  EXPECT_TRUE(PictureAttempts::givenUp(b, 31.0));
  PictureAttempts::forget(b);
  PictureAttempts::beginLoad(b, 40.0);
  EXPECT_FALSE(PictureAttempts::givenUp(b, 41.0));
}

}  // namespace
}  // namespace peelora
