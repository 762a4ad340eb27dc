#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace peelora {

// A path in the temporary folder named after the running test and this process, so test runs in
// other build folders at the same time never share files.
inline std::filesystem::path tempPath(const std::string& prefix, const std::string& suffix = "") {
  return std::filesystem::temp_directory_path() /
         (prefix + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + std::to_string(getpid()) +
          suffix);
}

}  // namespace peelora
