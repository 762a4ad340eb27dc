#include "RoundsFixture.hpp"

namespace peelora {
namespace {

using StandInMenu = test::RoundsFixture;

// The stand-in menu does the start-up work the advertisement path needs: without it the house
// interstitial is never made and "advertisements_on" is never read from the backend.
TEST_F(StandInMenu, InitialisesTheMobileServicesOnceAndFetchesTheRemoteConfiguration) {
  remoteConfig->setServiceValues({{"advertisements_on", "true"}});
  remoteConfig->advanceClock(std::chrono::hours(1));
  ASSERT_FALSE(Config::advertisements_on());
  load("MainMenu");
  step();
  EXPECT_TRUE(mobile->isInitialized());
  EXPECT_TRUE(Config::advertisements_on());
  load("MainMenu");
  EXPECT_EQ(mobile->initializeCalls(), 1) << "a second visit leaves the initialised services alone";
}

}  // namespace
}  // namespace peelora
