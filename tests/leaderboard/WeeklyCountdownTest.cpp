/*
 * Checks how the seconds left in the week become the countdown's text, before and after the end.
 */
#include <gtest/gtest.h>

#include "leaderboard/WeeklyCountdown.hpp"

namespace peelora {
namespace {

TEST(WeeklyCountdown, PartsAreTruncatedTowardZeroAlsoPastTheEnd) {
  // -(86400 + 61) leaves -61 s after one whole day, which gives 0 h and -1 min. Rounding down
  // instead would show -2 d.
  const struct {
    double remaining;
    const char* text;
  } table[] = {
      {2 * 86400 + 3 * 3600 + 4 * 60, "Ends in 2 d. 3 h 4 min"},
      {2 * 86400 + 3 * 3600 + 4 * 60 + 59.9, "Ends in 2 d. 3 h 4 min"},
      {7 * 86400, "Ends in 7 d. 0 h 0 min"},
      {59.5, "Ends in 0 d. 0 h 0 min"},
      {0, "Ends in 0 d. 0 h 0 min"},
      {-90 * 60, "Ends in 0 d. -1 h -30 min"},
      {-(86400 + 61), "Ends in -1 d. 0 h -1 min"},
  };
  for (const auto& row : table) EXPECT_EQ(WeeklyCountdown::textFor(row.remaining), row.text) << row.remaining;
}

}  // namespace
}  // namespace peelora
