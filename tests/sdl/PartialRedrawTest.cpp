// The software renderer draws a frame only where it differs from the last one. Each frame of a
// scene that moves, fades, turns, changes text and changes a picture in place, and of a list whose
// rows are drawn as groups while it scrolls, is compared pixel for pixel with the same frame drawn
// whole.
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
  enum class Scene { Shapes, List };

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
  // Frame `i` of a list scrolling under a finger: on whole output pixels (the window is half the
  // design size) for the first frames, then by half pixels. Its rows are groups when `grouped`.
  static float scrolled(int i) { return i < LIST_WHOLE_FRAMES ? 14.0f * i : 14.0f * LIST_WHOLE_FRAMES + 7.0f * (i - LIST_WHOLE_FRAMES); }
  void paintList(Renderer& r, int i) {
    r.drawImage(*backdrop, {0, 0, 1080, 1920}, Color::white(), 0);
    // Just above the list and drawn before it, a line that changes once while the list scrolls.
    TextStyle heading;
    heading.color = Color{20, 20, 80, 255};
    r.drawText({{i < HEADING_CHANGE_FRAME ? "Ends in 2 d." : "Ends in 1 d.", 36}}, {60, 250, 900, 46}, heading, 0);
    r.fillRoundedRect({40, 300, 1000, 1300}, 50, Color{255, 255, 255, 56}, 0);
    r.pushClip({60, 320, 960, 1260});
    for (int row = 0; row < 14; ++row) {
      const Rect card{80, 340 + 140.0f * static_cast<float>(row) - scrolled(i), 920, 124};
      if (grouped) r.beginGroup({card.x, card.y});
      TextStyle style;
      style.color = Color{61, 20, 128, 255};
      style.fontSize = 46;
      if (row == 5) {
        // Translucent all over: nothing of it is opaque.
        r.fillRoundedRect(card, 34, Color{255, 255, 255, 120}, 0);
      } else {
        r.fillRoundedRect(card, 34, Color::white(), 0);
      }
      if (row == 3) {
        // A tab over the row above, and a frame inside the card.
        r.fillRoundedRect({card.right() - 190, card.y - 20, 140, 42}, 21, Color{255, 196, 0, 255}, 0);
        r.strokeRect({card.x + 6, card.y + 6, card.width - 12, card.height - 12}, 4, Color{255, 196, 0, 255});
      }
      r.fillRoundedRect({card.x + 20, card.y + 16, 90, 90}, 45, Color{124, 58, 237, 255}, 0);
      style.color = Color::white();
      r.drawText({{std::to_string(row + 1), 44}}, {card.x + 14, card.y + 16, 102, 90}, style, 0);
      style.color = Color{61, 20, 128, 255};
      // Row 9's picture changes in place while the list scrolls (the cover under the finger).
      r.drawImage(row == 9 ? *cover : *star, {card.x + 126, card.y + 16, 92, 92}, Color::white(), 0);
      // One row's text changes in every frame.
      const std::string points = std::to_string(row == 7 ? 100 + i : 1000 - row * 37) + " pts";
      r.drawText({{"Player " + std::to_string(row), 46}}, {card.x + 236, card.y, 400, 124}, style, 0);
      r.drawText({{points, 44}}, {card.x + 650, card.y, 250, 124}, style, 0);
      if (grouped) r.endGroup();
    }
    r.popClip();
    // Over the list's lower edge, a translucent fade.
    r.fillRect({60, 1500, 960, 80}, Color{40, 12, 96, 90}, 0);
  }
  // After `atRest` more frames like the first, in which the list stands still.
  std::vector<std::shared_ptr<Image>> play(bool whole, std::vector<int64_t>& replayed, Scene scene, int atRest = 0);
  std::shared_ptr<Image> drawn(int i, Scene scene = Scene::Shapes) {
    SdlRenderer& renderer = platform->renderer();
    platform->beginFrame();
    if (scene == Scene::List) {
      paintList(renderer, i);
    } else {
      paint(renderer, i);
    }
    auto pixels = renderer.readFrame();
    platform->present();
    return pixels;
  }

  static constexpr int LIST_WHOLE_FRAMES = 12;
  static constexpr int HEADING_CHANGE_FRAME = 16;
  bool grouped = true;
  std::unique_ptr<SdlPlatform> platform;
  std::shared_ptr<Image> backdrop;
  std::shared_ptr<Image> cover;
  std::shared_ptr<Image> star;
};

int differingPixels(const Image& a, const Image& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) differing += a.getPixel(x, y) == b.getPixel(x, y) ? 0 : 1;
  }
  return differing;
}

// The scene's frames from the start, each drawn where it changed (`whole` false) or whole.
std::vector<std::shared_ptr<Image>> PartialRedrawTest::play(bool whole, std::vector<int64_t>& replayed, Scene scene,
                                                             int atRest) {
  cover = gradient(110, 120, 255);
  // Pictures drawn at another size than their own are scaled by SDL in their first frame and
  // from a copy at that size from the second on: every frame played here sees the copy.
  drawn(0, scene);
  // The second frame draws the scaled pictures from their copies; the others equal it.
  for (int i = 0; i < atRest; ++i) {
    drawn(0, scene);
    if (i > 0) EXPECT_EQ(platform->renderer().drawList().lastReplayedPixels(), 0) << "frame " << i << " at rest";
  }
  std::vector<std::shared_ptr<Image>> frames;
  for (int i = 0; i < FRAMES; ++i) {
    scratch(i);
    if (whole) platform->renderer().invalidate();
    frames.push_back(drawn(i, scene));
    replayed.push_back(platform->renderer().drawList().lastReplayedPixels());
  }
  return frames;
}

TEST_F(PartialRedrawTest, EveryFrameDrawnWhereItChangedReadsAsTheFrameDrawnWhole) {
  const int64_t whole = 600 * 960;
  std::vector<int64_t> replayed;
  std::vector<int64_t> replayedWhole;
  const auto partial = play(false, replayed, Scene::Shapes);
  const auto full = play(true, replayedWhole, Scene::Shapes);
  for (int i = 0; i < FRAMES; ++i) {
    ASSERT_TRUE(partial[i] && full[i]);
    ASSERT_EQ(replayedWhole[i], whole);
    EXPECT_EQ(differingPixels(*full[i], *partial[i]), 0) << "frame " << i;
    if (i >= 8 && (i - 8) % 4 != 0) {
      EXPECT_EQ(replayed[i], 0) << "frame " << i << " equals the one before";
    } else if (i > 0) {
      EXPECT_GT(replayed[i], 0) << "frame " << i;
      EXPECT_LT(replayed[i], whole / 2) << "frame " << i << " redraws only around what changed";
    }
  }
}

// Rows that only moved are copied from layers of their own where they are opaque and drawn from
// their calls elsewhere (corners, the translucent row, the tab over the row above); a row whose
// text or picture changes is drawn from its calls. Each frame, drawn where it changed or whole,
// reads as the same rows drawn call by call without groups: with the layers made as the list
// scrolls, and made while it stood still first (with the drawing under the list, a few rows a
// frame), then while a line above the list changes.
TEST_F(PartialRedrawTest, AScrollingListOfGroupsReadsAsItsCallsDrawnWhole) {
  const int64_t whole = 540 * 960;
  auto freshWindow = [&] {
    platform.reset();
    std::string error;
    platform = test::headlessPlatform(540, 960, error);
    ASSERT_TRUE(platform) << error;
  };
  std::vector<int64_t> replayed;
  std::vector<int64_t> replayedFromRest;
  std::vector<int64_t> replayedWhole;
  std::vector<int64_t> replayedCalls;
  freshWindow();
  const auto partial = play(false, replayed, Scene::List);
  freshWindow();
  const auto fromRest = play(false, replayedFromRest, Scene::List, 4);
  const auto full = play(true, replayedWhole, Scene::List);
  grouped = false;
  const auto calls = play(true, replayedCalls, Scene::List);
  for (int i = 0; i < FRAMES; ++i) {
    ASSERT_TRUE(partial[i] && fromRest[i] && full[i] && calls[i]);
    EXPECT_EQ(differingPixels(*full[i], *partial[i]), 0) << "frame " << i;
    EXPECT_EQ(differingPixels(*full[i], *fromRest[i]), 0) << "frame " << i << " after the list stood still";
    // Groups land on whole pixels, so only there are they where their calls alone would be.
    if (i < LIST_WHOLE_FRAMES) EXPECT_EQ(differingPixels(*calls[i], *full[i]), 0) << "frame " << i;
    if (i > 0) {
      EXPECT_LT(replayed[i], whole * 6 / 10) << "frame " << i << " redraws the list only";
      EXPECT_LT(replayedFromRest[i], whole * 6 / 10) << "frame " << i << " redraws the list only";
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
