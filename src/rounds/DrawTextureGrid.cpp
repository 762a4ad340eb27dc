#include "rounds/DrawTextureGrid.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace peelora {

DrawTextureGrid::DrawTextureGrid(int32_t width, int32_t height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      textureWidth_(std::max(width_ / CELL_PIXELS, 1)),
      textureHeight_(std::max(height_ / CELL_PIXELS, 1)),
      ratioX_(std::max(width_ / textureWidth_, 1)),
      ratioY_(std::max(height_ / textureHeight_, 1)) {}

void DrawTextureGrid::scratch(int32_t x, int32_t y, const CellAction& erase) const {
  // A pointer outside the screen touches nothing; inside it, the strip along the right and top
  // edges that lies past the last whole cell belongs to the edge cell.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const int32_t column = std::min(x / ratioX_, textureWidth_ - 1);
  // The cover's rows count upward from its bottom edge, screen positions downward from the top.
  const int32_t rowFromBottom = std::min((height_ - y) / ratioY_, textureHeight_ - 1);
  erase(column, textureHeight_ - 1 - rowFromBottom);
}

void DrawTextureGrid::scratchLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CellAction& erase) const {
  scratch(x2, y2, erase);
  const int32_t dx = x1 - x2;
  const int32_t dy = y1 - y2;
  const int32_t sx = dx < 0 ? -1 : 1;
  const int32_t sy = dy < 0 ? -1 : 1;
  const float adx = static_cast<float>(std::abs(dx));
  const float ady = static_cast<float>(std::abs(dy));
  // e holds whole numbers only; float keeps the arithmetic of the original walk.
  if (2 * ady < 2 * adx) {
    float e = 2 * ady - adx;
    while (std::abs(x2 - x1) > 1) {
      const bool step = e >= 0;
      x2 += sx;
      if (step) y2 += sy;
      scratch(x2, y2, erase);
      if (step) e -= 2 * adx;
      e += 2 * ady;
    }
  } else {
    float e = 2 * adx - ady;
    while (std::abs(y2 - y1) > 1) {
      const bool step = e >= 0;
      y2 += sy;
      if (step) x2 += sx;
      scratch(x2, y2, erase);
      if (step) e -= 2 * ady;
      e += 2 * adx;
    }
  }
}

}  // namespace peelora
