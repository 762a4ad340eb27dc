/*
 * Computes the round scenes' pictures pixel by pixel. Each public getter keeps its picture in a
 * function-local static, so it is painted on the first call and later calls return the same
 * object. Callers share it, so anyone who wants to change the pixels must copy it first, as
 * ScratchCard does with the foil.
 */
#include "rounds/RoundsArt.hpp"

#include <algorithm>
#include <cmath>

#include "rounds/CardSize.hpp"
#include "rounds/ScratchCoverLook.hpp"

namespace peelora {

namespace {

uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

// Eases from 0 at edge0 to 1 at edge1 with no slope at either end; the edges must differ, as their
// distance is the divisor.
float smooth(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Coverage of a rounded rect at a pixel, with one pixel of anti-aliasing.
float roundedRect(float x, float y, float w, float h, float r) {
  // How far the pixel lies beyond the straight part of the sides, zero within it. Only in the
  // corners are both parts above zero, which makes the distance below follow a circle.
  const float qx = std::max(std::fabs(x - w / 2) - (w / 2 - r), 0.0f);
  const float qy = std::max(std::fabs(y - h / 2) - (h / 2 - r), 0.0f);
  const float d = std::sqrt(qx * qx + qy * qy) - r;
  // A point right on the outline has d = 0 and gets half coverage; half a pixel inward it is 1,
  // half a pixel outward 0.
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
        // Full inside the dot, fading over three pixels at its rim. The added 40 can pass 255, as
        // blue does near the top (238 + 40), so byte() must clamp it.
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

// Whether a point is inside a polygon (even-odd rule).
bool insidePolygon(const float (*points)[2], int count, float x, float y) {
  bool inside = false;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const float xi = points[i][0], yi = points[i][1], xj = points[j][0], yj = points[j][1];
    // Counts the edges crossed to the right of the point. The first test passes only edges whose
    // ends lie on different sides of y, so yj - yi is never zero in the division.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

std::shared_ptr<Image> paintStar() {
  constexpr int SIZE = 200;
  constexpr int CORNERS = 10;
  auto image = std::make_shared<Image>(SIZE, SIZE);
  const float pi = static_cast<float>(M_PI);
  float points[CORNERS][2];
  for (int i = 0; i < CORNERS; ++i) {
    // Even corners are the tips and odd ones the notches, 36 degrees apart, starting straight up
    // because y grows downwards.
    const float radius = i % 2 == 0 ? 96.0f : 40.0f;
    const float angle = -pi / 2 + static_cast<float>(i) * pi / 5;
    points[i][0] = SIZE / 2.0f + radius * std::cos(angle);
    // The centre sits 8 pixels low because the star's lower tips reach less far than its top one:
    // it spans about 12 to 186 of the 200 rows, nearly even margins.
    points[i][1] = SIZE / 2.0f + 8 + radius * std::sin(angle);
  }
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      // Four by four samples a pixel give the edges a smooth rim.
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += insidePolygon(points, CORNERS, x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
      const float dist = std::hypot(x + 0.5f - SIZE / 2.0f, y + 0.5f - SIZE / 2.0f - 8);
      // Darkens from white at the middle to 78 percent near the tips; the tint keeps this shading.
      const float shade = 1.0f - 0.22f * smooth(10, 90, dist);
      image->setPixel(x, y, Color{byte(255 * shade), byte(255 * shade), byte(255 * shade), byte(255.0f * hits / 16)});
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
      // Integer division groups x + y into bands of 22: sums 0 to 21 are white, 22 to 43 grey,
      // which makes the stripes diagonal.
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
    // Painted at the card's own size, so foil, cover and coverage mask match pixel for pixel in
    // ScratchCard.
    auto painted = std::make_shared<Image>(CARD_WIDTH, CARD_HEIGHT);
    ScratchCoverLook::paintFoil(*painted);
    return painted;
  }();
  return image;
}

}  // namespace peelora
