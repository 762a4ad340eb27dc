/*
 * Finds asset files below one root directory, taken from PEELORA_ASSETS when that is set and not
 * empty, else from the install layout, else "assets" in the working directory. find() returns the
 * first regular file in the order of the given extensions.
 */
#include "platform/sdl/AssetDirectory.hpp"

#include <cstdlib>
#include <system_error>

#include "program/InstallLayout.hpp"

namespace peelora {

namespace {

bool staysInside(const std::filesystem::path& relative) {
  // Joining an absolute path to root_ would replace root_.
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
  for (const auto& part : relative) {
    // Whole parts are compared: "a..b" passes, "a/../b" does not.
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

AssetDirectory::AssetDirectory(std::filesystem::path root) : root_(std::move(root)) {}

AssetDirectory AssetDirectory::fromEnvironment() {
  if (const char* env = std::getenv("PEELORA_ASSETS"); env != nullptr && *env != '\0') {
    return AssetDirectory(env);
  }
  return AssetDirectory(program::InstallLayout::find("peelora", "assets").value_or("assets"));
}

std::optional<std::filesystem::path> AssetDirectory::find(std::string_view resourcePath,
                                                          const std::vector<std::string>& extensions) const {
  const std::filesystem::path relative{std::string(resourcePath)};
  if (!staysInside(relative)) return std::nullopt;
  for (const auto& extension : extensions) {
    std::filesystem::path candidate = root_ / relative;
    // Appends without a separator: "ui/logo" and ".png" give "ui/logo.png".
    candidate += extension;
    std::error_code error;
    // With the error code, a path that cannot be examined counts as not found instead of throwing.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

}  // namespace peelora
