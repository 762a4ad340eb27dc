/*
 * Stores pixels in one byte buffer and bounds-checks access by coordinates. Writing pixels does
 * not raise the version, so many writes can share one markChanged().
 */
#include "engine/Image.hpp"

#include <stdexcept>
#include <string>

namespace peelora {

namespace {
constexpr int MAX_SIDE = 16384;
}

// The range is checked before the buffer is sized, so negative sides never reach the size_t casts.
// A zero side is allowed and gives an empty buffer; new pixels start with all bytes zero.
Image::Image(int width, int height) : width_(width), height_(height) {
  if (width < 0 || height < 0 || width > MAX_SIDE || height > MAX_SIDE) {
    throw std::invalid_argument("Image size out of range: " + std::to_string(width) + " x " +
                                std::to_string(height));
  }
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

Color Image::getPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return Color::clear();
  }
  const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
  return Color{p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return;
  }
  uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
  p[0] = color.r;
  p[1] = color.g;
  p[2] = color.b;
  p[3] = color.a;
}

void Image::fill(Color color) {
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = color.r;
    pixels_[i + 1] = color.g;
    pixels_[i + 2] = color.b;
    pixels_[i + 3] = color.a;
  }
}

// The copy has its own pixels and counts versions afresh from 1.
std::shared_ptr<Image> Image::copy() const {
  auto result = std::make_shared<Image>(*this);
  result->version_ = 1;
  return result;
}

}  // namespace peelora
