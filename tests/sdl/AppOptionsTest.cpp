#include "app/AppOptions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

TEST(AppOptions, DemoModeReadsTheGamesAndTheScreenshotFolder) {
  struct Case {
    std::vector<std::string> args;
    int games;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {{"--autoplay", "1"}, 1, std::nullopt},
      {{"--headless", "--autoplay", "250"}, 250, std::nullopt},
      {{"--autoplay", "3", "--screenshot-dir", "shots"}, 3, "shots"},
      {{"--screenshot-dir", "/tmp/demo shots", "--autoplay", "2"}, 2, "/tmp/demo shots"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string error;
    const auto options = AppOptions::parse(c.args, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->autoplay, c.games);
    EXPECT_EQ(options->screenshotDir, c.folder);
  }
}

TEST(AppOptions, NoArgumentsRunsWindowedUntilQuit) {
  std::string error;
  const auto options = AppOptions::parse({}, error);
  ASSERT_TRUE(options);
  EXPECT_FALSE(options->headless);
  EXPECT_FALSE(options->frames);
  EXPECT_FALSE(options->screenshot);
}

TEST(AppOptions, BadDemoArgumentsAreRefusedNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const Case cases[] = {
      {{"--autoplay"}, "--autoplay"},
      {{"--autoplay", ""}, "--autoplay"},
      {{"--autoplay", "0"}, "--autoplay"},
      {{"--autoplay", "-2"}, "--autoplay"},
      {{"--autoplay", "two"}, "--autoplay"},
      {{"--autoplay", "3.5"}, "--autoplay"},
      {{"--autoplay", "+3"}, "--autoplay"},
      {{"--autoplay", "99999999999"}, "--autoplay"},
      {{"--autoplay", "--screenshot-dir", "shots"}, "--autoplay"},
      {{"--autoplay", "2", "--screenshot-dir"}, "--screenshot-dir"},
      {{"--autoplay", "2", "--screenshot-dir", ""}, "--screenshot-dir"},
      {{"--screenshot-dir", "shots"}, "--screenshot-dir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string error;
    EXPECT_FALSE(AppOptions::parse(c.args, error));
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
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
