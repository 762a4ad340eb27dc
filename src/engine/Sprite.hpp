#pragma once

#include <memory>
#include <string>

#include "engine/Image.hpp"
#include "engine/Rect.hpp"
#include "engine/Vec.hpp"

namespace peelora {

// A rectangle of an image shown by an Image widget or a SpriteRenderer. The texture rectangle
// counts y from the image's LOWER-LEFT corner (as texture coordinates do), while Image rows start
// at the top; sourceRect() gives the same rectangle in image rows for renderers.
class Sprite {
 public:
  // Throws std::invalid_argument when the rectangle leaves the image or pixelsPerUnit <= 0.
  // The pivot is relative to the rectangle, (0, 0) lower-left, (0.5, 0.5) centre.
  static std::shared_ptr<Sprite> create(std::shared_ptr<Image> texture, Rect textureRect,
                                        Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
  // The whole image, centred pivot, 100 pixels per unit.
  static std::shared_ptr<Sprite> whole(std::shared_ptr<Image> texture);

  const std::shared_ptr<Image>& texture() const { return texture_; }
  Rect textureRect() const { return textureRect_; }
  Rect sourceRect() const;
  Vec2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  Vec2 sizeInUnits() const;
  // Size on screen in design pixels at 100 design pixels per scene unit.
  Vec2 sizeInDesignPixels() const;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

 private:
  Sprite(std::shared_ptr<Image> texture, Rect rect, Vec2 pivot, float pixelsPerUnit);

  std::shared_ptr<Image> texture_;
  Rect textureRect_;
  Vec2 pivot_;
  float pixelsPerUnit_;
  std::string name_;
};

}  // namespace peelora
