/*
 * Pins the text of the daily challenge countdown, which runs towards one day after the last start.
 * Both times are set first; each tick() then takes one second off and returns the line, so even
 * the first text is a second ahead of the time given.
 */
#include "menus/DailyChallengeCountdown.hpp"

#include <gtest/gtest.h>

namespace peelora {
namespace {

constexpr int64_t LAST_START = 1766448000;  // a midnight UTC

struct TickCase {
  const char* name;
  int64_t serverNow;
  const char* firstTick;
  const char* secondTick;
};

TEST(DailyChallengeCountdown, WorkedTimes) {
  // One second before the start, 86401 s are left. The first tick makes that 86400, a whole day
  // that is dropped to show zeros, and the second shows 23h 59m 59s. In the last case -89 becomes
  // -90, so -1m -30s.
  const TickCase cases[] = {
      {"an hour into the day", LAST_START + 3600, "New daily challenge starts in: \n22h 59m 59s",
       "New daily challenge starts in: \n22h 59m 58s"},
      {"a second before the start: whole days dropped", LAST_START - 1, "New daily challenge starts in: \n0h 0m 0s",
       "New daily challenge starts in: \n23h 59m 59s"},
      {"ninety seconds past the next start", LAST_START + 86400 + 89, "New daily challenge starts in: \n0h -1m -30s",
       "New daily challenge starts in: \n0h -1m -31s"},
  };
  for (const auto& c : cases) {
    DailyChallengeCountdown countdown;
    countdown.setCurrentDateTimeFromServer(c.serverNow);
    countdown.setlastDailyChallangeStart(LAST_START);
    EXPECT_EQ(countdown.tick(), c.firstTick) << c.name;
    EXPECT_EQ(countdown.tick(), c.secondTick) << c.name;
  }
}

TEST(DailyChallengeCountdown, NegativePartsAreTakenTowardZero) {
  const auto parts = DailyChallengeCountdown::partsOf(-(2 * 3600 + 3 * 60 + 4));
  EXPECT_EQ(parts.hours, -2);
  EXPECT_EQ(parts.minutes, -3);
  EXPECT_EQ(parts.seconds, -4);
}

TEST(DailyChallengeCountdown, NewTimesTakeOverFromTheNextTick) {
  DailyChallengeCountdown countdown;
  countdown.setCurrentDateTimeFromServer(LAST_START);
  countdown.setlastDailyChallangeStart(LAST_START);
  countdown.tick();
  // 7200 s into the day leave 22 hours. The next tick shows one second less, so the tick made
  // before has no effect on the new times.
  countdown.setCurrentDateTimeFromServer(LAST_START + 7200);
  countdown.setlastDailyChallangeStart(LAST_START);
  EXPECT_EQ(countdown.tick(), "New daily challenge starts in: \n21h 59m 59s");
}

}  // namespace
}  // namespace peelora
