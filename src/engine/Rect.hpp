#pragma once

#include "engine/Vec.hpp"

namespace peelora {

// Axis-aligned rectangle in design pixels: (x, y) is the top-left corner, y grows downward.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  static constexpr Rect centered(Vec2 centre, Vec2 size) {
    return {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
  }
  constexpr Vec2 centre() const { return {x + width / 2, y + height / 2}; }
  constexpr float right() const { return x + width; }
  constexpr float bottom() const { return y + height; }
  // Half-open, so two touching rects never both contain a point on their shared edge.
  constexpr bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace peelora
