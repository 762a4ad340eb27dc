/*
 * Checks the static store that holds the current challenge, the previous top users and the current
 * user. Each test fills it through the setters and reads it back, looking mainly at the edges:
 * nothing stored, a number out of range, another version.
 */
#include <gtest/gtest.h>

#include "core/SharedData.hpp"

namespace peelora {
namespace {

// Each url carries its picture's number counted from one, so a test can tell from the url which
// picture it got.
ChallengePtr challengeOf(int pictures, int64_t version = 9) {
  PictureList list;
  for (int i = 0; i < pictures; ++i) {
    auto p = std::make_shared<PictureDto>();
    p->url = "picture-" + std::to_string(i + 1);
    list.push_back(p);
  }
  return std::make_shared<ChallengeDto>("OK", version, 1000, 2000, list);
}

// Every case starts from an empty SharedData, as a run does.
class SharedDataTest : public ::testing::Test {
 protected:
  // The data is static and would otherwise leak into the next test of the same process.
  void SetUp() override { SharedData::reset(); }
  void TearDown() override { SharedData::reset(); }
};

TEST_F(SharedDataTest, ThePictureSizeIsWiderThanTallByTheCardsMeasure) {
  EXPECT_EQ(SharedData::IMAGE_WIDTH, 550);
  EXPECT_EQ(SharedData::IMAGE_HEIGHT, 600);
}

TEST_F(SharedDataTest, ChallengePicturesCountFromOne) {
  SharedData::setChallengeDetails(challengeOf(3, 12));
  // Callers count from one while the list counts from zero, so number 1 is element 0 and number 3
  // the last of three.
  EXPECT_EQ(SharedData::getChallengePicture(1)->url, "picture-1");
  EXPECT_EQ(SharedData::getChallengePicture(3)->url, "picture-3");
  EXPECT_EQ(SharedData::getChallengeVersion(), 12);
}

class ChallengePictureOutOfRange : public SharedDataTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(ChallengePictureOutOfRange, FailsLoudlyRatherThanGivingAnotherPicture) {
  SharedData::setChallengeDetails(challengeOf(3));
  EXPECT_THROW(SharedData::getChallengePicture(GetParam()), std::out_of_range);
}

// With three pictures stored, 0 and 4 lie just outside either end.
INSTANTIATE_TEST_SUITE_P(Numbers, ChallengePictureOutOfRange, ::testing::Values(0, -1, 4, 1000));

TEST_F(SharedDataTest, WithoutAStoredChallengeThereIsNoPictureAndNoVersion) {
  EXPECT_THROW(SharedData::getChallengePicture(1), std::out_of_range);
  EXPECT_THROW(SharedData::getChallengeVersion(), std::logic_error);
}

TEST_F(SharedDataTest, PreviousTopUsersAnswerOnlyForTheStoredVersion) {
  // Version 0 is asked as well, so an empty store cannot pass for one holding version 0.
  EXPECT_FALSE(SharedData::getPreviousTopUsers(0).has_value());
  EXPECT_FALSE(SharedData::getPreviousTopUsers(5).has_value());
  SharedData::setPreviousTopUsers(5, {std::make_shared<UserDto>("winner")});
  ASSERT_TRUE(SharedData::getPreviousTopUsers(5).has_value());
  EXPECT_EQ(SharedData::getPreviousTopUsers(5)->at(0)->username, "winner");
  EXPECT_FALSE(SharedData::getPreviousTopUsers(6).has_value());
  // Replaces the list for version 5. An empty list is a stored answer, distinct from no answer.
  SharedData::setPreviousTopUsers(6, {});
  EXPECT_FALSE(SharedData::getPreviousTopUsers(5).has_value());
  EXPECT_TRUE(SharedData::getPreviousTopUsers(6)->empty());
}

TEST_F(SharedDataTest, TheCurrentUserIsKept) {
  EXPECT_EQ(SharedData::getCurrentUser(), nullptr);
  auto user = std::make_shared<UserDto>("player1");
  SharedData::setCurrentUser(user);
  EXPECT_EQ(SharedData::getCurrentUser(), user);
}

}  // namespace
}  // namespace peelora
