#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace peelora::program {

// Where a program finds the files that come with it, relative to the running program so that an
// install can be moved and no build path is compiled in. An install puts the programs in
// PREFIX/bin and their files in PREFIX/share/<package>/; the build tree has them beside the
// programs (build/assets links to the checkout's assets, build/catalogue is built there), and the
// test programs in build/tests/ look one folder up.
class InstallLayout {
 public:
  // The folder of the running program; empty when /proc/self/exe cannot be read.
  static std::filesystem::path programFolder() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
  }

  // The first of PROGRAM/../share/<package>/<name>, PROGRAM/<name> and PROGRAM/../<name> that
  // exists, or nothing.
  static std::optional<std::filesystem::path> find(const std::string& package, const std::string& name) {
    const std::filesystem::path program = programFolder();
    if (program.empty()) return std::nullopt;
    for (const auto& candidate :
         {program.parent_path() / "share" / package / name, program / name, program.parent_path() / name}) {
      std::error_code error;
      if (std::filesystem::exists(candidate, error)) return candidate;
    }
    return std::nullopt;
  }
};

}  // namespace peelora::program
