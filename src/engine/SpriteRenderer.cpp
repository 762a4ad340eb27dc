#include "engine/SpriteRenderer.hpp"

#include <cmath>

#include "engine/Renderer.hpp"
#include "engine/Transform.hpp"

namespace peelora {

Rect SpriteRenderer::bounds() const {
  if (!sprite) {
    return {};
  }
  const Vec3 s = transform().lossyScale();
  const Vec2 natural = sprite->sizeInDesignPixels();
  const float w = natural.x * std::fabs(s.x);
  const float h = natural.y * std::fabs(s.y);
  const Vec2 p = transform().position().xy();
  // The pivot counts y up from the sprite's bottom edge; design y grows downward.
  return {p.x - w * sprite->pivot().x, p.y - h * (1.0f - sprite->pivot().y), w, h};
}

void SpriteRenderer::draw(Renderer& renderer) const {
  if (sprite) {
    renderer.drawSprite(*sprite, bounds(), color, transform().rotationZ());
  }
}

}  // namespace peelora
