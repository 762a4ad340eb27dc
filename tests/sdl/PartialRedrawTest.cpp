// The software renderer draws a frame only where it differs from the last one. Each frame of a
// scene that moves, fades, turns, changes text and changes a picture in place is compared pixel
// for pixel with the same frame drawn whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Renderer.hpp"
#include "engine/Sprite.hpp"
#include "platform/sdl/SdlPlatform.hpp"
#include "HeadlessPlatform.hpp"

namespace peelora {
namespace {

constexpr int FRAMES = 24;

std::shared_ptr<Image> gradient(int w, int h, uint8_t alpha) {
  auto image = std::make_shared<Image>(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      image->setPixel(x, y, Color{static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h), 90, alpha});
    }
  }
  image->markChanged();
  return image;
}

class PartialRedrawTest : public testing::Test {
 protected:
  void SetUp() override {
    Engine::reset();
    // Bars left and right, and design pixels at half size: nothing lands on whole pixels for free.
    std::string error;
    platform = test::headlessPlatform(600, 960, error);
    ASSERT_TRUE(platform) << error;
    backdrop = gradient(60, 96, 255);
    cover = gradient(110, 120, 255);
    star = gradient(40, 40, 200);
  }
  void TearDown() override { platform.reset(); }

  // Frame `i` of a scene in which something else changes every frame, and nothing in some.
  void paint(Renderer& r, int i) {
    r.drawImage(*backdrop, {0, 0, 1080, 1920}, Color::white(), 0);
    const int step = i < 8 ? i : 8 + (i - 8) / 4;  // frames 8 and on change every fourth frame
    r.fillRoundedRect({100.0f + 13.5f * static_cast<float>(step), 200, 500, 220}, 40, Color{250, 250, 255, 170}, 0);
    TextStyle style;
    style.color = Color{20, 20, 80, 255};
    style.fontSize = 60;
    r.drawText({{"Score " + std::to_string(step * 7), 60}}, {120, 230, 460, 160}, style, 0);
    r.drawText({{"Still text", 50}}, {120, 1700, 600, 100}, style, 0);
    r.drawImage(*cover, {240, 600, 600, 660}, Color::white(), 0);
    r.fillRect({820, 1300, 160, 160}, Color{255, 80, 0, 255}, static_cast<float>(step % 3) * 10.0f);
    // Under a turned picture and a picture that grows, each half covered by it.
    r.fillRect({140.0f + 9.0f * static_cast<float>(step), 1400, 40, 40}, Color{250, 0, 120, 255}, 0);
    r.drawImage(*star, {200, 1350, 180, 180}, Color{255, 255, 255, 230}, 12.0f);
    r.fillRect({560.0f + 9.0f * static_cast<float>(step), 1400, 40, 40}, Color{250, 0, 120, 255}, 0);
    const float grown = 200.0f + static_cast<float>(step % 2);
    r.drawImage(*star, {600, 1350, grown, grown}, Color::white(), 0);
    r.pushClip({600, 1500, 300, 120});
    r.fillRect({500.0f + 20.0f * static_cast<float>(step), 1480, 200, 200}, Color{0, 160, 60, 255}, 0);
    r.popClip();
    r.drawScreenImage(*star, {0, 400.0f + 4.0f * static_cast<float>(step), 30, 30}, Color::white());
  }
  // The cover loses a small patch, as under a finger, in the first frames.
  void scratch(int i) {
    if (i >= 8) return;
    for (int y = 50; y < 60; ++y) {
      for (int x = 10 * i; x < 10 * i + 10; ++x) cover->setPixel(x, y, Color{0, 0, 0, 0});
    }
    cover->markChanged();
  }
  std::vector<std::shared_ptr<Image>> play(bool whole, std::vector<int64_t>& replayed);
  std::shared_ptr<Image> drawn(int i) {
    SdlRenderer& renderer = platform->renderer();
    platform->beginFrame();
    paint(renderer, i);
    auto pixels = renderer.readFrame();
    platform->present();
    return pixels;
  }

  std::unique_ptr<SdlPlatform> platform;
  std::shared_ptr<Image> backdrop;
  std::shared_ptr<Image> cover;
  std::shared_ptr<Image> star;
};

// The scene's frames from the start, each drawn where it changed (`whole` false) or whole.
std::vector<std::shared_ptr<Image>> PartialRedrawTest::play(bool whole, std::vector<int64_t>& replayed) {
  cover = gradient(110, 120, 255);
  // Pictures drawn at another size than their own are scaled by SDL in their first frame and
  // from a copy at that size from the second on: every frame played here sees the copy.
  drawn(0);
  std::vector<std::shared_ptr<Image>> frames;
  for (int i = 0; i < FRAMES; ++i) {
    scratch(i);
    if (whole) platform->renderer().invalidate();
    frames.push_back(drawn(i));
    replayed.push_back(platform->renderer().drawList().lastReplayedPixels());
  }
  return frames;
}

TEST_F(PartialRedrawTest, EveryFrameDrawnWhereItChangedReadsAsTheFrameDrawnWhole) {
  const int64_t whole = 600 * 960;
  std::vector<int64_t> replayed;
  std::vector<int64_t> replayedWhole;
  const auto partial = play(false, replayed);
  const auto full = play(true, replayedWhole);
  for (int i = 0; i < FRAMES; ++i) {
    ASSERT_TRUE(partial[i] && full[i]);
    ASSERT_EQ(replayedWhole[i], whole);
    int differing = 0;
    for (int y = 0; y < full[i]->height(); ++y) {
      for (int x = 0; x < full[i]->width(); ++x) differing += full[i]->getPixel(x, y) == partial[i]->getPixel(x, y) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0) << "frame " << i;
    if (i >= 8 && (i - 8) % 4 != 0) {
      EXPECT_EQ(replayed[i], 0) << "frame " << i << " equals the one before";
    } else if (i > 0) {
      EXPECT_GT(replayed[i], 0) << "frame " << i;
      EXPECT_LT(replayed[i], whole / 2) << "frame " << i << " redraws only around what changed";
    }
  }
}

TEST_F(PartialRedrawTest, AFrameAfterTheWindowLostItsPixelsIsDrawnWhole) {
  // The second frame draws the backdrop from its copy at the canvas's size, the third repeats it.
  for (int i = 0; i < 3; ++i) drawn(0);
  EXPECT_EQ(platform->renderer().drawList().lastReplayedPixels(), 0);
  platform->renderer().invalidate();
  drawn(0);
  EXPECT_EQ(platform->renderer().drawList().lastReplayedPixels(), 600 * 960);
}

}  // namespace
}  // namespace peelora
