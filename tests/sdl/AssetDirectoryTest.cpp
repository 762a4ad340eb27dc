/*
 * Checks how AssetDirectory finds a file from a resource path without an extension, and that it
 * stays inside its root folder. Each test gets a small folder tree built on disk and removed
 * afterwards.
 */
#include "platform/sdl/AssetDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "TempPath.hpp"

namespace peelora {
namespace {

class AssetDirectoryTest : public testing::Test {
 protected:
  void SetUp() override {
    // The assets folder sits in a folder of its own, next to a file that "../" would reach.
    base = tempPath("peelora-assets-");
    root = base / "assets";
    // Clears what an interrupted earlier run may have left behind.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(root / "Sounds");
    std::filesystem::create_directories(root / "Icons");
    touch(root / "Sounds" / "Click.wav");
    // Win exists with both extensions, so the order of the extension list decides which file is
    // found; Click exists only as .wav and needs the second try.
    touch(root / "Sounds" / "Win.ogg");
    touch(root / "Sounds" / "Win.wav");
    touch(root / "Icons" / "gold_medal.png");
    // A real file outside the root, so that "../outside" finds nothing because it is refused and
    // not because nothing is there.
    touch(root.parent_path() / "outside.wav");
  }
  void TearDown() override { std::filesystem::remove_all(base); }
  static void touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

  std::filesystem::path base;
  std::filesystem::path root;
};

TEST_F(AssetDirectoryTest, FindsAResourcePathWithTheFirstExtensionThatExists) {
  const AssetDirectory assets(root);
  const std::vector<std::string> sound{".ogg", ".wav"};
  EXPECT_EQ(assets.find("Sounds/Click", sound), root / "Sounds" / "Click.wav");
  EXPECT_EQ(assets.find("Sounds/Win", sound), root / "Sounds" / "Win.ogg");
  EXPECT_EQ(assets.find("Icons/gold_medal", {".png"}), root / "Icons" / "gold_medal.png");
  EXPECT_EQ(assets.find("Sounds/Missing", sound), std::nullopt);
  EXPECT_EQ(assets.find("Sounds", {""}), std::nullopt) << "a folder is not a resource";
}

TEST_F(AssetDirectoryTest, PathsThatLeaveTheAssetsFolderFindNothing) {
  const AssetDirectory assets(root);
  // The second path starts in a real subfolder and then climbs out. The empty extension tries each
  // path as written, which for the empty path would be the root folder itself.
  for (const char* path : {"../outside", "Sounds/../../outside", "/tmp/outside", ""}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(assets.find(path, {".wav", ""}), std::nullopt);
  }
}

TEST_F(AssetDirectoryTest, EnvironmentVariableChoosesTheAssetsFolder) {
  // The variable belongs to the whole process, so it is removed again before the second check and
  // for later tests.
  setenv("PEELORA_ASSETS", root.c_str(), 1);
  EXPECT_EQ(AssetDirectory::fromEnvironment().root(), root);
  unsetenv("PEELORA_ASSETS");
  EXPECT_NE(AssetDirectory::fromEnvironment().root(), root);
}

}  // namespace
}  // namespace peelora
