/*
 * Checks how AppOptions::parse turns a list of command-line words and a map of environment values
 * into options, or into an empty result with an error text. Each test passes a map from
 * IsolatedEnvironment, so the folders that parse is told about lie below one temporary directory.
 * Accepted lines are checked field by field, and refused ones by whether the error names the
 * culprit. The last tests write or leave out a real settings file in that directory to check which
 * source of a setting wins.
 */
#include "app/AppOptions.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace peelora {
namespace {

namespace fs = std::filesystem;

// An environment with its own folders, so no test reads the machine's settings file.
class IsolatedEnvironment {
 public:
  // The process id keeps test programs that run side by side apart. Within one process the name is
  // the same for every instance, and the destructor deletes the folder, so keep only one instance
  // alive at a time.
  IsolatedEnvironment() : dir_(fs::temp_directory_path() / ("peelora-options-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~IsolatedEnvironment() { fs::remove_all(dir_); }
  // The config and data folders are only named here, not created. The map is a fresh copy, so a
  // test may add its own entries before parsing.
  std::map<std::string, std::string> values() const {
    return {{"HOME", dir_.string()}, {"XDG_CONFIG_HOME", (dir_ / "config").string()},
            {"PEELORA_DATA_DIR", (dir_ / "data").string()}};
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
};

TEST(AppOptions, ReadsHeadlessFramesAndScreenshot) {
  std::string error;
  // The temporary environment lives until the end of this statement, so its folder exists for the
  // whole parse and is gone before the checks below.
  const auto options = AppOptions::parse({"--headless", "--frames", "60", "--screenshot", "out.png"}, IsolatedEnvironment().values(), error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(options->frames, 60);
  EXPECT_EQ(options->screenshot, "out.png");
}

TEST(AppOptions, DemoModeReadsTheGamesAndTheScreenshotFolder) {
  struct Case {
    std::vector<std::string> args;
    int games;
    // Empty means the option must stay unset, which differs from being set to an empty string.
    std::optional<std::string> folder;
    std::optional<long> drawEvery = std::nullopt;
  };
  // One row puts --screenshot-dir and another --draw-every before --autoplay. Both need
  // --autoplay, so that can be judged only once the whole list has been read.
  const Case cases[] = {
      {{"--autoplay", "1"}, 1, std::nullopt},
      {{"--headless", "--autoplay", "250"}, 250, std::nullopt},
      {{"--autoplay", "3", "--screenshot-dir", "shots"}, 3, "shots"},
      {{"--screenshot-dir", "/tmp/demo shots", "--autoplay", "2"}, 2, "/tmp/demo shots"},
      {{"--draw-every", "30", "--headless", "--autoplay", "2"}, 2, std::nullopt, 30},
  };
  for (const auto& c : cases) {
    // Adds the row's arguments to a failure message, since the rows share the same check lines.
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string error;
    const auto options = AppOptions::parse(c.args, IsolatedEnvironment().values(), error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->autoplay, c.games);
    EXPECT_EQ(options->screenshotDir, c.folder);
    EXPECT_EQ(options->drawEvery, c.drawEvery);
  }
}

TEST(AppOptions, NoArgumentsRunsWindowedUntilQuit) {
  std::string error;
  const auto options = AppOptions::parse({}, IsolatedEnvironment().values(), error);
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
  // The --autoplay rows cover a missing, empty, zero, negative, worded, fractional, plus-signed
  // and too large count; 99999999999 does not fit in a 32-bit int. When another flag stands where
  // the count belongs, the blame still falls on --autoplay. A screenshot folder or a draw interval
  // without --autoplay is refused under its own name.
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
      {{"--draw-every", "10"}, "--draw-every"},
      {{"--autoplay", "2", "--draw-every", "0"}, "--draw-every"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string error;
    EXPECT_FALSE(AppOptions::parse(c.args, IsolatedEnvironment().values(), error));
    // Only the option's name is required in the message, so the rest of the wording can change
    // freely.
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

TEST(AppOptions, BadArgumentsAreRefusedWithAReason) {
  // A count must use up its whole word, so "12x" is refused and not read as 12. The bare --frames,
  // --screenshot and --region rows end where a value is due.
  const std::vector<std::vector<std::string>> cases{
      {"--frames"}, {"--frames", "0"}, {"--frames", "-3"}, {"--frames", "12x"},
      {"--frames", ""}, {"--screenshot"}, {"--screenshot", ""}, {"--fullscreen"}, {"--region"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    std::string error;
    EXPECT_FALSE(AppOptions::parse(args, IsolatedEnvironment().values(), error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(AppOptions, AnUnknownFlagIsNamedWhereverItStands) {
  const std::vector<std::vector<std::string>> cases{
      {"--fullscreen"}, {"--headless", "--fullscreen"}, {"--frames", "3", "--fullscreen"}, {"--fullscreen", "--headless"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    std::string error;
    EXPECT_FALSE(AppOptions::parse(args, IsolatedEnvironment().values(), error));
    // The whole text is compared here, so neither the flag's position nor the valid options around
    // it may change the message.
    EXPECT_EQ(error, "unknown option '--fullscreen'");
  }
}

TEST(AppOptions, DoubleDashEndsTheOptions) {
  std::string error;
  // After "--" the word "--frames" is a plain argument, and those are not accepted. Read as an
  // option it would be refused for its missing count, so the exact text shows which path was
  // taken.
  EXPECT_FALSE(AppOptions::parse({"--headless", "--", "--frames"}, IsolatedEnvironment().values(), error));
  EXPECT_EQ(error, "unexpected argument '--frames'");
}

TEST(AppOptions, HelpAndVersionNeedNoSettings) {
  for (const char* flag : {"--help", "-h", "--version"}) {
    std::string error;
    // A settings file that does not exist would be an error if the settings were read.
    const auto options = AppOptions::parse({flag, "--config", "/nonexistent/peelora.conf"}, IsolatedEnvironment().values(), error);
    ASSERT_TRUE(options) << flag << ": " << error;
    // The flag is turned into a std::string so that the comparison looks at the characters and not
    // at the pointers. "-h" counts as help, like "--help".
    EXPECT_EQ(options->help, std::string(flag) != "--version");
    EXPECT_EQ(options->version, std::string(flag) == "--version");
  }
  EXPECT_NE(AppOptions::usage().find("--backend-url"), std::string::npos);
}

TEST(AppOptions, SettingsFlagsWinOverTheFileAndTheEnvironment) {
  IsolatedEnvironment env;
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before parse opens the file.
  std::ofstream(env.file("peelora.conf")) << "region = europe-west1\nbackend_url = http://file.example\n";
  auto values = env.values();
  // The region now has three values: europe-west1 in the file, asia-east1 in the environment and
  // us-central1 on the command line, which must win.
  values["PEELORA_REGION"] = "asia-east1";
  std::string error;
  const auto options = AppOptions::parse(
      {"--config", env.file("peelora.conf"), "--region=us-central1", "--eea", "2", "--headless"}, values, error);
  ASSERT_TRUE(options) << error;
  ASSERT_TRUE(options->settings);
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(options->settings->region, "us-central1");
  EXPECT_EQ(options->settings->eeaOverride, 2);
  // Only the file sets this one, so it shows that flags override single settings and do not
  // discard the rest of the file.
  EXPECT_EQ(options->settings->backendUrl, "http://file.example");
  EXPECT_EQ(options->settings->configFile, env.file("peelora.conf"));
}

TEST(AppOptions, ASettingsFileNamedOnTheCommandLineMustExist) {
  IsolatedEnvironment env;
  std::string error;
  EXPECT_FALSE(AppOptions::parse({"--config", env.file("missing.conf")}, env.values(), error));
  EXPECT_NE(error.find(env.file("missing.conf")), std::string::npos) << error;
}

}  // namespace
}  // namespace peelora
