#pragma once

#include <memory>

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/Rect.hpp"
#include "engine/Sprite.hpp"

namespace peelora {

// Shows a sprite in the scene at its natural size (texture pixels / pixels per unit, 100 design
// pixels a unit) times the object's scale, with the sprite's pivot on the object's position.
class SpriteRenderer : public Component {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();

  // Where the sprite lands, in design pixels; empty without a sprite.
  Rect bounds() const;
  void draw(Renderer& renderer) const override;
};

}  // namespace peelora
