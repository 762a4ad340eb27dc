#pragma once

#include <cstdint>
#include <functional>

namespace peelora {

// The geometry of the freehand cover: a grid of cells of about 30 x 30 screen pixels, and the walk
// that erases every cell along a pointer movement. Knows nothing of textures.
class DrawTextureGrid {
 public:
  // Row 0 of `cell` is the top row of the cover as drawn on screen.
  using CellAction = std::function<void(int32_t column, int32_t rowFromTop)>;

  static constexpr int32_t CELL_PIXELS = 30;

  DrawTextureGrid(int32_t width, int32_t height);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t textureWidth() const { return textureWidth_; }
  int32_t textureHeight() const { return textureHeight_; }

  // Erases the cell under a screen position (origin top-left, y downward).
  void scratch(int32_t x, int32_t y, const CellAction& erase) const;
  // Erases the cells from (x2, y2), the new position, back toward (x1, y1), the previous one,
  // stopping one step short of it: the previous event erased that one already.
  void scratchLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CellAction& erase) const;

 private:
  int32_t width_;
  int32_t height_;
  int32_t textureWidth_;
  int32_t textureHeight_;
  int32_t ratioX_;
  int32_t ratioY_;
};

}  // namespace peelora
