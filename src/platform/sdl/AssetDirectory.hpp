#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace peelora {

// The folder of files packaged with the game, and the lookup of a resource path such as
// "Sounds/Click" (no extension, '/' separated) to a file in it.
class AssetDirectory {
 public:
  explicit AssetDirectory(std::filesystem::path root);

  // $PEELORA_ASSETS when set, else the assets found relative to the program (PREFIX/share/peelora/
  // assets when installed, build/assets in the build tree), else "assets" in the working folder.
  static AssetDirectory fromEnvironment();

  const std::filesystem::path& root() const { return root_; }

  // The first existing file for the path with one of the extensions, tried in order ("" means the
  // path as given). Paths that would leave the root (absolute, or with "..") find nothing.
  std::optional<std::filesystem::path> find(std::string_view resourcePath,
                                            const std::vector<std::string>& extensions) const;

 private:
  std::filesystem::path root_;
};

}  // namespace peelora
