#pragma once

#include "engine/Rect.hpp"
#include "engine/Vec.hpp"

namespace peelora {

// Fits the portrait design canvas (1080 x 1920) into a window, keeping its aspect ratio and
// centring it; the bars outside stay empty. Pure math, no window.
class Letterbox {
 public:
  static constexpr float DESIGN_WIDTH = 1080.0f;
  static constexpr float DESIGN_HEIGHT = 1920.0f;

  explicit Letterbox(Vec2 windowSize);

  float scale() const { return scale_; }
  // Where the design canvas lands in the window, in window pixels.
  Rect viewport() const { return viewport_; }
  Vec2 windowToDesign(Vec2 window) const;
  Vec2 designToWindow(Vec2 design) const;
  Rect designToWindow(const Rect& design) const;

 private:
  float scale_;
  Rect viewport_;
};

}  // namespace peelora
