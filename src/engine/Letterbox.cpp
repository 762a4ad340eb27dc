/*
 * Derives one scale and one centred viewport from the window size; the conversions both ways use
 * just these two values.
 */
#include "engine/Letterbox.hpp"

#include <algorithm>

namespace peelora {

Letterbox::Letterbox(Vec2 windowSize) {
  const float w = std::max(windowSize.x, 1.0f);
  const float h = std::max(windowSize.y, 1.0f);
  // The tighter axis decides: a 1080 x 2400 window gives min(1, 1.25) = 1, leaving bars of 240
  // above and below.
  scale_ = std::min(w / DESIGN_WIDTH, h / DESIGN_HEIGHT);
  const float vw = DESIGN_WIDTH * scale_;
  const float vh = DESIGN_HEIGHT * scale_;
  viewport_ = {(w - vw) / 2.0f, (h - vh) / 2.0f, vw, vh};
}

Vec2 Letterbox::windowToDesign(Vec2 window) const {
  return {(window.x - viewport_.x) / scale_, (window.y - viewport_.y) / scale_};
}

Vec2 Letterbox::designToWindow(Vec2 design) const {
  return {viewport_.x + design.x * scale_, viewport_.y + design.y * scale_};
}

Rect Letterbox::designToWindow(const Rect& design) const {
  const Vec2 topLeft = designToWindow(Vec2{design.x, design.y});
  return {topLeft.x, topLeft.y, design.width * scale_, design.height * scale_};
}

}  // namespace peelora
