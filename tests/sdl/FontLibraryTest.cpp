/*
 * Checks which face FontLibrary chooses for a name, and that it limits the number of open fonts
 * while the key of each font stays the same. The fixture starts SDL_ttf and builds an assets
 * folder with two font files.
 */
#include "platform/sdl/FontLibrary.hpp"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "TempPath.hpp"

namespace peelora {
namespace {

const std::filesystem::path SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An assets folder whose fonts/ holds two copies of a system face, named as a bundle would be.
class FontLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(SYSTEM_FONT)) GTEST_SKIP() << "no system font to bundle";
    ASSERT_EQ(TTF_Init(), 0);
    root = tempPath("peelora-fonts-");
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "fonts");
    // Both files hold the same face, so the tests can tell them apart only by path and key, not by
    // their glyphs.
    std::filesystem::copy_file(SYSTEM_FONT, root / "fonts" / "Friendly-Regular.ttf");
    std::filesystem::copy_file(SYSTEM_FONT, root / "fonts" / "Friendly-Bold.ttf");
  }
  void TearDown() override {
    // TearDown also runs when SetUp skipped the test before TTF_Init, so TTF_Quit is called only
    // if SDL_ttf was started.
    if (TTF_WasInit()) TTF_Quit();
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
};

TEST_F(FontLibraryTest, TheBundledBoldFaceIsTheDefault) {
  // The library is local to the test body, so it is destroyed before TearDown shuts down SDL_ttf.
  FontLibrary fonts{AssetDirectory(root)};
  EXPECT_EQ(fonts.defaultFontPath(), root / "fonts" / "Friendly-Bold.ttf");
  EXPECT_TRUE(fonts.font("", 40, false).font);
  EXPECT_TRUE(fonts.font("fonts/Friendly-Regular", 40, false).font) << "a font by resource path";
  EXPECT_TRUE(fonts.font("fonts/Missing", 40, false).font) << "a missing one falls back to the default";
}

TEST_F(FontLibraryTest, ResizingThroughManySizesKeepsFewFacesOpenAndKeysStable) {
  FontLibrary fonts{AssetDirectory(root)};
  const std::string first = fonts.font("", 10, false).key;
  std::set<std::string> keys;
  // Sizes 10 to 199 make 190 requests. Size 10 gives the key already held in first, and the set
  // would shrink if two sizes shared a key.
  for (int size = 10; size < 200; ++size) keys.insert(fonts.font("", size, false).key);
  EXPECT_EQ(keys.size(), 190u) << "each size has its own key";
  EXPECT_LE(fonts.openCount(), FontLibrary::MAX_OPEN);
  const auto again = fonts.font("", 10, false);
  EXPECT_TRUE(again.font) << "a closed size opens again";
  EXPECT_EQ(again.key, first);
  EXPECT_NE(fonts.font("", 10, true).key, first) << "bold is another font";
}

}  // namespace
}  // namespace peelora
