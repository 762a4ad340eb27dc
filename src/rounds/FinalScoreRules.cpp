/*
 * Maps a percentage to a comment and a star count by fixed thresholds: 50 gives LOWMID and one
 * star, 51 gives MID and two.
 */
#include "rounds/FinalScoreRules.hpp"

namespace peelora {

FinalScoreRules::Comment FinalScoreRules::commentFor(int32_t percent) {
  if (percent <= 30) return Comment::LOW;
  if (percent <= 50) return Comment::LOWMID;
  if (percent <= 70) return Comment::MID;
  if (percent <= 85) return Comment::MIDHIGH;
  if (percent <= 94) return Comment::HIGH;
  return Comment::MAX;
}

std::optional<int> FinalScoreRules::starsFor(int32_t percent) {
  // Later checks overwrite earlier ones, so the thresholds must stay in rising order.
  std::optional<int> stars;
  if (percent >= 21) stars = 1;
  if (percent >= 51) stars = 2;
  if (percent >= 81) stars = 3;
  return stars;
}

}  // namespace peelora
