/*
 * Drives a freehand cover through hand-made GUI events and reads the result back from its cover
 * image, where an erased cell is a pixel with alpha 0. A gesture goes through press, drag and
 * release, which differ only in event type and held flag. The tests then compare the number of
 * erased cells, or particular cells, with the stroke.
 */
#include "rounds/DrawTexture.hpp"

#include <gtest/gtest.h>

#include "engine/Gui.hpp"
#include "engine/Scene.hpp"

namespace peelora {
namespace {

// A test scene that carries the freehand cover on a 1080 x 1920 screen, driven by GUI events.
class DrawTextureScene : public ::testing::Test {
 protected:
  Scene scene{"DrawTextureScene"};
  DrawTexture& cover = scene.createObject("Cover").addComponent<DrawTexture>();

  void event(GuiEventType type, Vec2 position, bool held) {
    Gui gui(nullptr, type, position, held, {1080, 1920});
    cover.onGui(gui);
  }
  void press(Vec2 p) { event(GuiEventType::MouseDown, p, true); }
  void drag(Vec2 p) { event(GuiEventType::MouseDrag, p, true); }
  void release(Vec2 p) { event(GuiEventType::MouseUp, p, false); }

  int erasedCells() const {
    int count = 0;
    const Image& image = *cover.cover();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += image.getPixel(x, y).a == 0 ? 1 : 0;
    return count;
  }
  bool erased(int column, int rowFromTop) const { return cover.cover()->getPixel(column, rowFromTop).a == 0; }
};

TEST_F(DrawTextureScene, StartsAsAnOpaqueBlackCoverOfThirtyPixelCells) {
  event(GuiEventType::Repaint, {}, false);
  EXPECT_EQ(cover.textureWidth, 36);
  EXPECT_EQ(cover.textureHeight, 64);
  EXPECT_EQ(cover.cover()->getPixel(10, 10), Color::black());
  EXPECT_EQ(erasedCells(), 0);
}

TEST_F(DrawTextureScene, ATapWithoutMovementErasesOneCell) {
  press({500, 700});
  release({500, 700});
  EXPECT_EQ(erasedCells(), 1);
}

TEST_F(DrawTextureScene, AHorizontalSwipeLeavesNoGap) {
  press({100, 900});
  drag({400, 900});
  release({400, 900});
  // Screen y 900 gives 1020 / 30 = 34 and so row 63 - 34 = 29; x runs from column 100 / 30 = 3 to
  // 400 / 30 = 13, which makes 11 cells. The count after the loop shows that nothing outside this
  // stretch was erased.
  const int row = 63 - (1920 - 900) / 30;
  for (int column = 100 / 30; column <= 400 / 30; ++column) EXPECT_TRUE(erased(column, row)) << column;
  EXPECT_EQ(erasedCells(), 400 / 30 - 100 / 30 + 1);
}

TEST_F(DrawTextureScene, ANewTouchAfterAReleaseDrawsNoLineFromTheOldPlace) {
  press({100, 300});
  release({100, 300});
  press({900, 1500});
  release({900, 1500});
  EXPECT_EQ(erasedCells(), 2);
}

TEST_F(DrawTextureScene, APointerHeldAtTheOriginStartsANewStroke) {
  press({0, 0});     // stored as "no previous position"
  drag({300, 300});  // so this is a single cell, not a line from the origin
  EXPECT_EQ(erasedCells(), 2);
  // Column 5, row 63 - 59 = 4 stands for (150, 150), halfway along the line that must not be
  // drawn.
  EXPECT_FALSE(erased(150 / 30, 63 - (1920 - 150) / 30));
}

}  // namespace
}  // namespace peelora
