#include "server/console/SignInLimiter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace peelora::server::testing {

// Guesses spread over many addresses are held back too: the overall limit refuses every address,
// also one that has not failed yet, until the window is over.
TEST(SignInLimiterTest, WrongSecretsFromManyAddressesCloseSignInForAll) {
  SignInLimiter limiter;
  const int64_t start = 1000000;
  for (int i = 0; i < SignInLimiter::MOST_OVERALL; ++i) {
    const std::string address = "10.0.0." + std::to_string(i);
    EXPECT_EQ(limiter.refusedFor(address, start + i), 0) << address;
    limiter.noteWrongSecret(address, start + i);
  }
  EXPECT_EQ(limiter.refusedFor("192.0.2.1", start + 100), SignInLimiter::WINDOW_MILLIS - 100);
  EXPECT_EQ(limiter.refusedFor("192.0.2.1", start + SignInLimiter::WINDOW_MILLIS), 0);
  EXPECT_EQ(limiter.refusedFor("10.0.0.0", start + SignInLimiter::WINDOW_MILLIS), 0)
      << "one failure of its own is below the address's limit";
}

}  // namespace peelora::server::testing
