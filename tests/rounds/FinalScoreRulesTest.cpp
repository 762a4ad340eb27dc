/*
 * Checks how a percentage is turned into a comment row, a star count and a permission to ask for a
 * rating, using values on both sides of each boundary.
 */
#include "rounds/FinalScoreRules.hpp"

#include <gtest/gtest.h>

namespace peelora {
namespace {

using Comment = FinalScoreRules::Comment;

TEST(FinalScoreRules, CommentRowsChangeJustAboveEachBoundary) {
  // 89 and 94 lie inside one row, with no boundary between them.
  const std::pair<int32_t, Comment> cases[] = {
      {0, Comment::LOW},      {30, Comment::LOW},    {31, Comment::LOWMID},  {50, Comment::LOWMID},
      {51, Comment::MID},     {70, Comment::MID},    {71, Comment::MIDHIGH}, {85, Comment::MIDHIGH},
      {86, Comment::HIGH},    {89, Comment::HIGH},   {94, Comment::HIGH},    {95, Comment::MAX},
      {100, Comment::MAX},
  };
  for (const auto& [percent, comment] : cases) EXPECT_EQ(FinalScoreRules::commentFor(percent), comment) << percent;
}

TEST(FinalScoreRules, StarsChangeJustAboveEachBoundary) {
  // Up to 20 percent the result is an empty optional, not the number 0, so a caller has to handle
  // that case before using the count.
  const std::pair<int32_t, std::optional<int>> cases[] = {
      {0, std::nullopt}, {20, std::nullopt}, {21, 1}, {50, 1}, {51, 2}, {80, 2}, {81, 3}, {89, 3}, {100, 3},
  };
  for (const auto& [percent, stars] : cases) EXPECT_EQ(FinalScoreRules::starsFor(percent), stars) << percent;
}

TEST(FinalScoreRules, RatingIsAskedOnlyAboveHalf) {
  EXPECT_FALSE(FinalScoreRules::mayAskForRating(0));
  EXPECT_FALSE(FinalScoreRules::mayAskForRating(50));
  EXPECT_TRUE(FinalScoreRules::mayAskForRating(51));
}

}  // namespace
}  // namespace peelora
