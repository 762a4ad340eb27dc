#include "rounds/RoundsArt.hpp"

#include <algorithm>
#include <cmath>

#include "rounds/CardSize.hpp"
#include "rounds/ScratchCoverLook.hpp"

namespace peelora {

namespace {

uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

float smooth(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Coverage of a rounded rect at a pixel, with one pixel of anti-aliasing.
float roundedRect(float x, float y, float w, float h, float r) {
  const float qx = std::max(std::fabs(x - w / 2) - (w / 2 - r), 0.0f);
  const float qy = std::max(std::fabs(y - h / 2) - (h / 2 - r), 0.0f);
  const float d = std::sqrt(qx * qx + qy * qy) - r;
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

std::shared_ptr<Image> paintBackdrop() {
  auto image = std::make_shared<Image>(270, 480);
  struct Dot {
    float x, y, r;
  };
  const Dot dots[] = {{30, 50, 18}, {235, 70, 26}, {40, 300, 14}, {240, 280, 20}, {60, 440, 24}, {220, 430, 15}};
  for (int y = 0; y < image->height(); ++y) {
    for (int x = 0; x < image->width(); ++x) {
      const float t = static_cast<float>(y) / 480.0f;
      float r = 108 + 120 * t, g = 44 + 14 * t, b = 238 - 90 * t;
      for (const auto& d : dots) {
        const float dist = std::hypot(x - d.x, y - d.y);
        const float glow = 1.0f - smooth(d.r - 2, d.r + 1, dist);
        r += glow * 40;
        g += glow * 40;
        b += glow * 40;
      }
      image->setPixel(x, y, Color{byte(r), byte(g), byte(b), 255});
    }
  }
  return image;
}

std::shared_ptr<Image> paintSpinner() {
  constexpr int SIZE = 140;
  auto image = std::make_shared<Image>(SIZE, SIZE);
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      const float dx = x + 0.5f - SIZE / 2.0f, dy = y + 0.5f - SIZE / 2.0f;
      const float dist = std::sqrt(dx * dx + dy * dy);
      const float ring = smooth(44, 47, dist) * (1.0f - smooth(63, 66, dist));
      // The tail fades around the circle, so the turning reads clearly.
      const float angle = std::atan2(dy, dx);
      const float tail = (angle + static_cast<float>(M_PI)) / (2.0f * static_cast<float>(M_PI));
      image->setPixel(x, y, Color{255, 255, 255, byte(255 * ring * (0.15f + 0.85f * tail))});
    }
  }
  return image;
}

std::shared_ptr<Image> paintStar() {
  constexpr int SIZE = 200;
  auto image = std::make_shared<Image>(SIZE, SIZE);
  const float pi = static_cast<float>(M_PI);
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      const float dx = x + 0.5f - SIZE / 2.0f, dy = y + 0.5f - SIZE / 2.0f + 6;
      const float dist = std::sqrt(dx * dx + dy * dy);
      // Radius of a five-pointed star at this angle: between the points and the notches.
      float a = std::atan2(dx, -dy);
      a = std::fmod(a + 2 * pi, 2 * pi / 5) - pi / 5;
      const float outer = 96, inner = 42;
      const float k = std::fabs(a) / (pi / 5);
      const float edge = inner + (outer - inner) * (1.0f - k) * (1.0f - k * 0.25f);
      const float inside = 1.0f - smooth(edge - 2.5f, edge, dist);
      const float shade = 1.0f - 0.18f * smooth(0, edge, dist);
      image->setPixel(x, y, Color{byte(255 * shade), byte(255 * shade), byte(255 * shade), byte(255 * inside)});
    }
  }
  return image;
}

std::shared_ptr<Sprite> paintIncorrectButton() {
  constexpr int W = 460, H = 150;
  auto image = std::make_shared<Image>(W, H);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const float cover = roundedRect(x + 0.5f, y + 0.5f, W, H, H / 2.0f);
      const bool stripe = ((x + y) / 22) % 2 == 0;
      const uint8_t v = stripe ? 255 : 190;
      image->setPixel(x, y, Color{v, v, v, byte(255 * cover)});
    }
  }
  return Sprite::whole(image);
}

}  // namespace

std::shared_ptr<Image> RoundsArt::backdrop() {
  static const auto image = paintBackdrop();
  return image;
}

std::shared_ptr<Image> RoundsArt::spinner() {
  static const auto image = paintSpinner();
  return image;
}

std::shared_ptr<Image> RoundsArt::star() {
  static const auto image = paintStar();
  return image;
}

std::shared_ptr<Sprite> RoundsArt::incorrectButtonSprite() {
  static const auto sprite = paintIncorrectButton();
  return sprite;
}

std::shared_ptr<Image> RoundsArt::foil() {
  static const auto image = [] {
    auto painted = std::make_shared<Image>(CARD_WIDTH, CARD_HEIGHT);
    ScratchCoverLook::paintFoil(*painted);
    return painted;
  }();
  return image;
}

}  // namespace peelora
