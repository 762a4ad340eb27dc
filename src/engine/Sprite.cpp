/*
 * Builds validated views onto a shared image and converts their rectangle into image rows and
 * display sizes. The constructor is private and checks nothing; whole() goes through create(), so
 * each sprite built here has a texture, a positive scale and a rectangle that passed the bounds
 * test. The other methods rely on this when they dereference the texture or divide.
 */
#include "engine/Sprite.hpp"

#include <stdexcept>
#include <string>

#include "engine/Transform.hpp"

namespace peelora {

Sprite::Sprite(std::shared_ptr<Image> texture, Rect rect, Vec2 pivot, float pixelsPerUnit)
    : texture_(std::move(texture)), textureRect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Image> texture, Rect rect, Vec2 pivot, float pixelsPerUnit) {
  if (!texture) {
    throw std::invalid_argument("Sprite needs a texture");
  }
  // The negated comparison also rejects NaN.
  if (!(pixelsPerUnit > 0.0f)) {
    throw std::invalid_argument("Sprite pixels per unit must be positive");
  }
  if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
      rect.x + rect.width > static_cast<float>(texture->width()) ||
      rect.y + rect.height > static_cast<float>(texture->height())) {
    throw std::invalid_argument("Sprite rectangle (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) +
                                ", " + std::to_string(rect.width) + ", " + std::to_string(rect.height) +
                                ") is outside the texture of " + std::to_string(texture->width()) + " x " +
                                std::to_string(texture->height()));
  }
  // std::make_shared cannot reach the private constructor, hence the plain new.
  return std::shared_ptr<Sprite>(new Sprite(std::move(texture), rect, pivot, pixelsPerUnit));
}

std::shared_ptr<Sprite> Sprite::whole(std::shared_ptr<Image> texture) {
  if (!texture) {
    throw std::invalid_argument("Sprite needs a texture");
  }
  // The size is read before the pointer is moved into create().
  const Rect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return create(std::move(texture), rect);
}

// Flips the vertical origin: in an image 256 high, a rectangle at y 0 with height 64 starts at row
// 256 - 0 - 64 = 192.
Rect Sprite::sourceRect() const {
  const float imageHeight = static_cast<float>(texture_->height());
  return {textureRect_.x, imageHeight - textureRect_.y - textureRect_.height, textureRect_.width, textureRect_.height};
}

// A width of 200 pixels at 50 pixels per unit is 4 units.
Vec2 Sprite::sizeInUnits() const { return {textureRect_.width / pixelsPerUnit_, textureRect_.height / pixelsPerUnit_}; }

Vec2 Sprite::sizeInDesignPixels() const { return sizeInUnits() * Transform::PIXELS_PER_UNIT; }

}  // namespace peelora
