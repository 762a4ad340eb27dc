#pragma once

#include <memory>

#include "engine/Graphic.hpp"
#include "engine/Image.hpp"
#include "engine/Sprite.hpp"

namespace peelora {

// The image widget: a sprite (or a whole Image) tinted by its colour, or, with neither, a plain
// rect of the colour with rounded corners when cornerRadius > 0. Fills its object's rect unless
// preserveAspect, which fits the picture inside the rect.
class UiImage : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  std::shared_ptr<Image> image;
  float cornerRadius = 0.0f;
  bool preserveAspect = false;

  // Where the picture lands: the object's rect, or the fitted part of it.
  Rect drawRect() const;
  void draw(Renderer& renderer) const override;
};

}  // namespace peelora
