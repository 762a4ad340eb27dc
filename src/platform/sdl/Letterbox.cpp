/*
 * Fits a design canvas into an output of another size at one scale, centred with bars on the spare
 * sides, and converts points and rects between the two.
 */
#include "platform/sdl/Letterbox.hpp"

#include <algorithm>

namespace peelora {

Letterbox::Letterbox(int designWidth, int designHeight, int outputWidth, int outputHeight) {
  const float dw = static_cast<float>(std::max(designWidth, 1));
  const float dh = static_cast<float>(std::max(designHeight, 1));
  // A minimised window reports 0 x 0; keep the math finite and let drawing land nowhere.
  const float ow = static_cast<float>(std::max(outputWidth, 0));
  const float oh = static_cast<float>(std::max(outputHeight, 0));
  // A design of 800 x 600 on 1920 x 1080 takes the smaller of 2.4 and 1.8, so the viewport is 1440
  // x 1080 at x 240, y 0.
  scale_ = std::min(ow / dw, oh / dh);
  viewport_.w = dw * scale_;
  viewport_.h = dh * scale_;
  viewport_.x = (ow - viewport_.w) / 2;
  viewport_.y = (oh - viewport_.h) / 2;
}

Letterbox::Point Letterbox::toDesign(Point output) const {
  // An output without area gives a scale of 0, which cannot be divided by.
  if (scale_ <= 0) return {0, 0};
  return {(output.x - viewport_.x) / scale_, (output.y - viewport_.y) / scale_};
}

Letterbox::Point Letterbox::toOutput(Point design) const {
  return {viewport_.x + design.x * scale_, viewport_.y + design.y * scale_};
}

Letterbox::Rect Letterbox::toOutput(Rect design) const {
  const Point origin = toOutput(Point{design.x, design.y});
  return {origin.x, origin.y, design.w * scale_, design.h * scale_};
}

bool Letterbox::onCanvas(Point output) const {
  // The right and bottom edges are outside, so an empty viewport contains no point.
  return output.x >= viewport_.x && output.y >= viewport_.y && output.x < viewport_.x + viewport_.w &&
         output.y < viewport_.y + viewport_.h;
}

}  // namespace peelora
