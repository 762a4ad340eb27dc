/*
 * Fits an image to a screen rect and hands it to the renderer, doing nothing outside Repaint or
 * without a renderer.
 */
#include "engine/Gui.hpp"

#include <algorithm>

#include "engine/Renderer.hpp"

namespace peelora {

void Gui::drawTexture(const Rect& screenRect, const Image& image, ScaleMode mode, Color tint) {
  if (type_ != GuiEventType::Repaint || !renderer_) {
    return;
  }
  const Vec2 size{static_cast<float>(image.width()), static_cast<float>(image.height())};
  renderer_->drawScreenImage(image, placeImage(screenRect, size, mode), tint);
}

Rect Gui::placeImage(const Rect& r, Vec2 imageSize, ScaleMode mode) {
  if (mode == ScaleMode::StretchToFill || imageSize.x <= 0 || imageSize.y <= 0 || r.width <= 0 || r.height <= 0) {
    return r;
  }
  // A 200 x 100 image in a 100 x 100 rect has scales 0.5 and 1: fitting gives 100 x 50, cropping
  // 200 x 100.
  const float sx = r.width / imageSize.x;
  const float sy = r.height / imageSize.y;
  // Crop is left to the renderer's clip; the placed rect then overhangs the target.
  const float s = mode == ScaleMode::ScaleToFit ? std::min(sx, sy) : std::max(sx, sy);
  return Rect::centered(r.centre(), {imageSize.x * s, imageSize.y * s});
}

}  // namespace peelora
