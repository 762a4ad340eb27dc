/*
 * Chooses what to paint in a fixed order: sprite, then image, then rounded rect, then plain rect.
 * drawRect() follows the same order for the picture's size, so the fitted area matches what draw()
 * paints.
 */
#include "engine/UiImage.hpp"

#include "engine/Gui.hpp"
#include "engine/Renderer.hpp"
#include "engine/Transform.hpp"

namespace peelora {

Rect UiImage::drawRect() const {
  const Rect rect = transform().worldRect();
  if (!preserveAspect) {
    return rect;
  }
  Vec2 size{};
  if (sprite) {
    // Only the sprite's part of the texture sets the proportions.
    size = {sprite->textureRect().width, sprite->textureRect().height};
  } else if (image) {
    size = {static_cast<float>(image->width()), static_cast<float>(image->height())};
  }
  return Gui::placeImage(rect, size, ScaleMode::ScaleToFit);
}

void UiImage::draw(Renderer& renderer) const {
  const float rotation = transform().rotationZ();
  if (sprite) {
    renderer.drawSprite(*sprite, drawRect(), color, rotation);
  } else if (image) {
    renderer.drawImage(*image, drawRect(), color, rotation);
  } else if (cornerRadius > 0.0f) {
    renderer.fillRoundedRect(drawRect(), cornerRadius, color, rotation);
  } else {
    renderer.fillRect(drawRect(), color, rotation);
  }
}

}  // namespace peelora
