/*
 * Checks the administration switch from outside and inside. The first test runs the built program
 * through a shell and reads its exit code and printed text; the second calls the option parser
 * directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "app/AppOptions.hpp"

namespace peelora {
namespace {

namespace fs = std::filesystem;

// The status is the exit code, or -1 when the program could not be started or did not exit
// normally.
struct ProgramRun {
  int status;
  std::string output;
};

// The game program with only the given settings: no settings file, no administration variables.
ProgramRun runPeelora(const std::string& arguments) {
  const char* binary = std::getenv("PEELORA_BINARY_DIR");
  const fs::path home = fs::temp_directory_path() / "peelora-admin-cli-home";
  fs::create_directories(home);
  // The shell splits the arguments at spaces, so one string can carry several options. popen reads
  // standard output only, hence the joining of the error output to it.
  const std::string command = "env -u PEELORA_ADMIN_SECRET_FILE -u PEELORA_CONFIG HOME=" + home.string() +
                              " XDG_CONFIG_HOME=" + home.string() + " " + std::string(binary ? binary : ".") +
                              "/peelora " + arguments + " 2>&1";
  ProgramRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code, so the code has to be unpacked. A program
  // ended by a signal has none and gives -1, which cannot pass for the expected 2.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(AdminCommandLine, AdminWithoutTheSecretSettingEndsWithAMessageNamingIt) {
  const fs::path missing = fs::temp_directory_path() / "peelora-no-such-secret-file";
  const fs::path empty = fs::temp_directory_path() / "peelora-empty-secret-file";
  // Opening and closing the stream leaves a file of no length, which tells an empty secret apart
  // from a missing file.
  std::ofstream(empty).close();
  const struct {
    std::string arguments;
    std::string mentions;
  } table[] = {
      {"--admin --headless --frames 1", "No administration secret file is set"},
      {"--admin --headless --frames 1 --admin-secret-file " + missing.string(), missing.string()},
      {"--admin --headless --frames 1 --admin-secret-file " + empty.string(), empty.string()},
  };
  for (const auto& row : table) {
    const ProgramRun run = runPeelora(row.arguments);
    EXPECT_EQ(run.status, 2) << row.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find("admin_secret_file"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(row.mentions), std::string::npos) << run.output;
  }
}

TEST(AdminCommandLine, AdminIsAFlagThatDoesNotGoWithTheDemo) {
  std::string error;
  const auto admin = AppOptions::parse({"--admin", "--headless", "--frames", "30", "--screenshot", "a.png"}, error);
  ASSERT_TRUE(admin) << error;
  EXPECT_TRUE(admin->admin);
  // Each option is accepted in itself, so the refusal must come from the pair, and the message has
  // to name --admin.
  EXPECT_FALSE(AppOptions::parse({"--admin", "--autoplay", "1"}, error));
  EXPECT_NE(error.find("--admin"), std::string::npos);
}

}  // namespace
}  // namespace peelora
