#include "app/AppOptions.hpp"

#include <gtest/gtest.h>

namespace peelora {
namespace {

TEST(AppOptions, ReadsHeadlessFramesAndScreenshot) {
  std::string error;
  const auto options = AppOptions::parse({"--headless", "--frames", "60", "--screenshot", "out.png"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(options->frames, 60);
  EXPECT_EQ(options->screenshot, "out.png");
}

TEST(AppOptions, NoArgumentsRunsWindowedUntilQuit) {
  std::string error;
  const auto options = AppOptions::parse({}, error);
  ASSERT_TRUE(options);
  EXPECT_FALSE(options->headless);
  EXPECT_FALSE(options->frames);
  EXPECT_FALSE(options->screenshot);
}

TEST(AppOptions, BadArgumentsAreRefusedWithAReason) {
  const std::vector<std::vector<std::string>> cases{
      {"--frames"}, {"--frames", "0"}, {"--frames", "-3"}, {"--frames", "12x"},
      {"--frames", ""}, {"--screenshot"}, {"--screenshot", ""}, {"--fullscreen"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    std::string error;
    EXPECT_FALSE(AppOptions::parse(args, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace peelora
