#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <new>

#include "engine/Engine.hpp"
#include "engine/Gui.hpp"
#include "engine/Renderer.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Sprite.hpp"
#include "engine/UiImage.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "platform/sdl/SdlPlatform.hpp"
#include "HeadlessPlatform.hpp"
#include "TempPath.hpp"

namespace peelora {
namespace {

// Draws whatever the test asks for, straight through the renderer.
class Drawing : public Component {
 public:
  std::function<void(Renderer&)> paint;
  void draw(Renderer& renderer) const override { paint(renderer); }
};

// Draws an image in the immediate-mode GUI pass, in window pixels.
class GuiDrawing : public Component {
 public:
  std::shared_ptr<Image> image;
  Rect screenRect;
  Vec2 screenSize;
  void onGui(Gui& gui) override {
    screenSize = gui.screenSize();
    gui.drawTexture(screenRect, *image);
  }
};

std::shared_ptr<Image> solid(int w, int h, Color color) {
  auto image = std::make_shared<Image>(w, h);
  image->fill(color);
  image->markChanged();
  return image;
}

TEST(SdlPlatformTest, WithoutHeadlessAGameThatFindsNoDisplaySaysSo) {
  // No display to reach, and no driver asked for by name: SDL would fall back to drawing into memory.
  std::map<std::string, std::string> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    if (const char* value = std::getenv(name)) saved[name] = value;
    ::unsetenv(name);
  }
  SdlPlatform::Options options;
  options.headless = false;
  std::string error;
  auto platform = SdlPlatform::create(options, AssetDirectory::fromEnvironment(), error);
  for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
  EXPECT_FALSE(platform);
  EXPECT_NE(error.find("No display found"), std::string::npos) << error;
  EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}

// A 600 x 960 window: the 1080 x 1920 canvas is drawn at half size with 30-pixel bars left and
// right, so design (x, y) lands on window pixel (30 + x / 2, y / 2).
class HeadlessFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    Engine::reset();
    std::string error;
    platform = test::headlessPlatform(600, 960, error);
    ASSERT_TRUE(platform) << error;
    shot = tempPath("peelora-frame-", ".png");
  }
  void TearDown() override {
    Engine::reset();
    platform.reset();
    std::filesystem::remove(shot);
  }

  void show(std::function<void(Scene&)> builder) {
    SceneManager::registerScene("Frame", std::move(builder));
    SceneManager::loadScene("Frame");
    SceneManager::applyPendingLoad();
  }
  // Draws one frame and returns it as read back from the saved PNG file.
  std::shared_ptr<Image> frame() {
    platform->beginFrame();
    Engine::step(1.0f / 60.0f, platform->pollInput(), &platform->renderer());
    EXPECT_TRUE(platform->saveScreenshot(shot.string()));
    platform->present();
    auto decoded = ImageDecoder::decodeFile(shot.string());
    EXPECT_TRUE(decoded.image) << decoded.error;
    return decoded.image;
  }
  static Color at(const Image& image, float designX, float designY) {
    return image.getPixel(static_cast<int>(30 + designX / 2), static_cast<int>(designY / 2));
  }

  std::unique_ptr<SdlPlatform> platform;
  std::filesystem::path shot;
};

constexpr Color RED{255, 0, 0, 255};
constexpr Color GREEN{0, 255, 0, 255};
constexpr Color BLUE{0, 0, 255, 255};

GameObject& placed(Scene& scene, const char* name, Rect rect) {
  GameObject& object = scene.createObject(name);
  object.transform().setLocalPosition({rect.centre().x, rect.centre().y, 0});
  object.transform().setSize({rect.width, rect.height});
  return object;
}

TEST_F(HeadlessFrameTest, RedImageInTheSceneReadsRedAtItsPlaceInTheSavedPng) {
  auto red = solid(8, 8, RED);
  show([&](Scene& scene) { placed(scene, "Picture", {200, 400, 300, 200}).addComponent<UiImage>().image = red; });
  const auto png = frame();
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 600);
  EXPECT_EQ(png->height(), 960);
  EXPECT_EQ(at(*png, 350, 500), RED);
  EXPECT_EQ(at(*png, 210, 410), RED);
  EXPECT_NE(at(*png, 150, 500), RED) << "left of the picture";
  EXPECT_NE(at(*png, 350, 650), RED) << "below the picture";
  const Color bar = png->getPixel(5, 480);
  const Color canvas = at(*png, 20, 20);
  EXPECT_NE(bar, canvas) << "the letterbox bars differ from the canvas";
}

TEST_F(HeadlessFrameTest, ChangedImageShowsItsNewPixelsInTheNextFrame) {
  auto picture = solid(4, 4, RED);
  show([&](Scene& scene) { placed(scene, "Picture", {0, 0, 1080, 1920}).addComponent<UiImage>().image = picture; });
  EXPECT_EQ(at(*frame(), 540, 960), RED);
  picture->fill(BLUE);
  picture->markChanged();
  EXPECT_EQ(at(*frame(), 540, 960), BLUE);
}

// The software renderer keeps a copy of a picture drawn at a steady size other than its own.
TEST_F(HeadlessFrameTest, PictureDrawnScaledShowsItsNewPixelsAfterSteadyFrames) {
  auto picture = solid(4, 4, RED);
  show([&](Scene& scene) { placed(scene, "Picture", {0, 0, 1080, 1920}).addComponent<UiImage>().image = picture; });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(at(*frame(), 540, 960), RED);
  picture->fill(GREEN);
  picture->markChanged();
  EXPECT_EQ(at(*frame(), 540, 960), GREEN);
}

// An opaque picture over the whole canvas stands in for the background; a see-through one does not.
TEST_F(HeadlessFrameTest, SeeThroughPictureOverTheCanvasShowsTheBackgroundBehindIt) {
  show([](Scene&) {});
  const Color background = at(*frame(), 540, 960);
  auto picture = solid(4, 4, Color{255, 0, 0, 128});
  show([&](Scene& scene) { placed(scene, "Picture", {0, 0, 1080, 1920}).addComponent<UiImage>().image = picture; });
  const Color seen = at(*frame(), 540, 960);
  EXPECT_NEAR(seen.r, (255 + background.r) / 2, 3);
  EXPECT_NEAR(seen.g, background.g / 2, 3);
  EXPECT_NEAR(seen.b, background.b / 2, 3);
}

TEST_F(HeadlessFrameTest, NewPictureAtTheAddressOfAFreedOneIsNotShownWithTheOldPixels) {
  // The next round's picture: same size, same version, built where the last one lived.
  alignas(Image) unsigned char storage[sizeof(Image)];
  Image* picture = new (storage) Image(4, 4);
  picture->fill(RED);
  auto* widget = static_cast<UiImage*>(nullptr);
  show([&](Scene& scene) { widget = &placed(scene, "Picture", {0, 0, 1080, 1920}).addComponent<UiImage>(); });
  widget->image = std::shared_ptr<Image>(picture, [](Image*) {});
  EXPECT_EQ(at(*frame(), 540, 960), RED);
  picture->~Image();
  picture = new (storage) Image(4, 4);
  picture->fill(GREEN);
  EXPECT_EQ(at(*frame(), 540, 960), GREEN);
  widget->image.reset();
  picture->~Image();
}

TEST_F(HeadlessFrameTest, SpriteRectCountsRowsFromTheBottomOfItsImage) {
  // Top row blue, bottom row green; the sprite takes the lower row.
  auto image = std::make_shared<Image>(2, 2);
  for (int x = 0; x < 2; ++x) {
    image->setPixel(x, 0, BLUE);
    image->setPixel(x, 1, GREEN);
  }
  image->markChanged();
  auto sprite = Sprite::create(image, Rect{0, 0, 2, 1});
  show([&](Scene& scene) { placed(scene, "Sprite", {0, 0, 1080, 1920}).addComponent<UiImage>().sprite = sprite; });
  EXPECT_EQ(at(*frame(), 540, 960), GREEN);
}

TEST_F(HeadlessFrameTest, RoundedRectLeavesItsCornersOpenAndClipsStopDrawing) {
  show([&](Scene& scene) {
    placed(scene, "Shapes", {0, 0, 1080, 1920}).addComponent<Drawing>().paint = [](Renderer& r) {
      r.fillRoundedRect({100, 100, 400, 400}, 100, RED, 0);
      r.pushClip({600, 100, 200, 200});
      r.fillRect({600, 100, 400, 400}, GREEN, 0);
      r.popClip();
      r.fillRect({100, 1000, 200, 200}, BLUE, 90);
      r.pushClip({0, 0, 1080, 1920});
      r.pushClip({500, 1500, 0, 100});  // an empty list clips everything away
      r.fillRect({0, 0, 1080, 1920}, BLUE, 0);
      r.popClip();
      r.popClip();
    };
  });
  const auto png = frame();
  EXPECT_EQ(at(*png, 300, 300), RED);
  EXPECT_EQ(at(*png, 104, 300), RED) << "middle of the left edge";
  EXPECT_NE(at(*png, 104, 104), RED) << "the corner is rounded off";
  EXPECT_EQ(at(*png, 700, 200), GREEN);
  EXPECT_NE(at(*png, 900, 200), GREEN) << "right of the clip";
  EXPECT_NE(at(*png, 700, 400), GREEN) << "below the clip";
  EXPECT_EQ(at(*png, 200, 1100), BLUE) << "a square turned a quarter covers itself";
}

// A rounded rect is drawn in pieces (bands and corners); a translucent one shows any overlap as a
// darker seam and any gap as the background.
TEST_F(HeadlessFrameTest, TranslucentRoundedRectIsOneEvenColourAcrossItsPieces) {
  constexpr Color HALF_RED{255, 0, 0, 128};
  show([&](Scene& scene) {
    placed(scene, "Shapes", {0, 0, 1080, 1920}).addComponent<Drawing>().paint = [](Renderer& r) {
      r.fillRect({0, 0, 1080, 1920}, BLUE, 0);
      r.fillRoundedRect({100, 100, 400, 400}, 100, HALF_RED, 0);
    };
  });
  const auto png = frame();
  // The rect covers window pixels 80..279 across and 50..249 down; its corners are 50 wide
  // and tall.
  const Color body = png->getPixel(180, 150);
  EXPECT_GT(body.r, 100);
  EXPECT_GT(body.b, 100);
  auto near = [&](int x, int y) {
    const Color c = png->getPixel(x, y);
    return std::abs(c.r - body.r) <= 2 && std::abs(c.g - body.g) <= 2 && std::abs(c.b - body.b) <= 2;
  };
  // Down through a corner into the middle band, and across the top band into a corner.
  for (int y = 65; y < 195; ++y) EXPECT_TRUE(near(100, y)) << "at (100, " << y << ")";
  for (int x = 95; x < 265; ++x) EXPECT_TRUE(near(x, 70)) << "at (" << x << ", 70)";
  EXPECT_EQ(png->getPixel(81, 51), BLUE) << "the corner is open";
  EXPECT_EQ(png->getPixel(280, 150), BLUE) << "right of the rect";
}

// Turned shapes are triangles, drawn after opaque fills that need no blending: they still blend.
TEST_F(HeadlessFrameTest, TurnedTranslucentShapeAfterAnOpaqueFillShowsWhatIsUnderIt) {
  show([&](Scene& scene) {
    placed(scene, "Shapes", {0, 0, 1080, 1920}).addComponent<Drawing>().paint = [](Renderer& r) {
      r.fillRect({0, 0, 1080, 1920}, BLUE, 0);
      r.fillRoundedRect({300, 600, 400, 400}, 60, Color{255, 0, 0, 128}, 30);
    };
  });
  const Color seen = at(*frame(), 500, 800);
  EXPECT_NEAR(seen.r, 128, 3);
  EXPECT_EQ(seen.g, 0);
  EXPECT_NEAR(seen.b, 127, 3);
}

TEST_F(HeadlessFrameTest, GuiPassDrawsInWindowPixelsOverTheBarsToo) {
  GuiDrawing* gui = nullptr;
  show([&](Scene& scene) {
    gui = &scene.createObject("Cover").addComponent<GuiDrawing>();
    gui->image = solid(2, 2, RED);
    gui->screenRect = {0, 0, 20, 960};
  });
  const auto png = frame();
  EXPECT_EQ(gui->screenSize, (Vec2{600, 960}));
  EXPECT_EQ(png->getPixel(5, 500), RED) << "on the left bar";
  EXPECT_NE(png->getPixel(25, 500), RED);
}

TEST_F(HeadlessFrameTest, TextIsDrawnInsideItsBoxInTheTextColour) {
  show([&](Scene& scene) {
    placed(scene, "Label", {0, 0, 1080, 1920}).addComponent<Drawing>().paint = [](Renderer& r) {
      TextStyle style;
      style.color = BLUE;
      style.fontSize = 200;
      style.alignment = TextAnchor::UpperLeft;
      r.drawText({{"WWW", 200}}, {100, 100, 900, 400}, style, 0);
    };
  });
  const auto png = frame();
  int blue = 0;
  int outside = 0;
  for (int y = 0; y < png->height(); ++y) {
    for (int x = 0; x < png->width(); ++x) {
      const Color c = png->getPixel(x, y);
      if (c.b > 200 && c.r < 60 && c.g < 60) {
        const bool inBox = x >= 30 + 50 && x < 30 + 500 && y >= 50 && y < 250;
        (inBox ? blue : outside)++;
      }
    }
  }
  EXPECT_GT(blue, 500) << "glyphs are drawn";
  EXPECT_EQ(outside, 0) << "nothing outside the label's box";
}

}  // namespace
}  // namespace peelora
