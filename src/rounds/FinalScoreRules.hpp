#pragma once

#include <cstdint>
#include <optional>

namespace peelora {

// Which comment and how many stars a final percentage earns.
class FinalScoreRules {
 public:
  // One per remote configuration text of the final score, lowest first.
  enum class Comment { LOW, LOWMID, MID, MIDHIGH, HIGH, MAX };

  static Comment commentFor(int32_t percent);
  // Empty for 20 % and less: the star display then keeps its initial count.
  static std::optional<int> starsFor(int32_t percent);
  // The store-rating request is only made above this percentage.
  static bool mayAskForRating(int32_t percent) { return percent > 50; }
};

}  // namespace peelora
