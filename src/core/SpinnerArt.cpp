/*
 * Paints the ring pixel by pixel on the first request; later callers share that same image.
 */
#include "core/SpinnerArt.hpp"

#include <algorithm>
#include <cmath>

namespace peelora {

namespace {

float smooth(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

std::shared_ptr<Image> paintRing() {
  constexpr int SIZE = 140;
  auto image = std::make_shared<Image>(SIZE, SIZE);
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      const float dx = x + 0.5f - SIZE / 2.0f, dy = y + 0.5f - SIZE / 2.0f;
      const float dist = std::sqrt(dx * dx + dy * dy);
      // Opacity rises between radius 44 and 47 and falls between 63 and 66, which softens both
      // edges inside the half size of 70.
      const float ring = smooth(44, 47, dist) * (1.0f - smooth(63, 66, dist));
      // The tail fades around the circle, so the turning reads clearly.
      const float angle = std::atan2(dy, dx);
      // Maps the angle from -pi..pi to 0..1. At angle 0 the tail is 0.5, so a full ring pixel gets
      // 255 * 0.575, stored as 146.
      const float tail = (angle + static_cast<float>(M_PI)) / (2.0f * static_cast<float>(M_PI));
      const float alpha = std::clamp(255 * ring * (0.15f + 0.85f * tail), 0.0f, 255.0f);
      image->setPixel(x, y, Color{255, 255, 255, static_cast<uint8_t>(alpha)});
    }
  }
  return image;
}

}  // namespace

std::shared_ptr<Image> SpinnerArt::ring() {
  static const auto image = paintRing();
  return image;
}

}  // namespace peelora
