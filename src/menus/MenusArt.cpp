/*
 * Paints the two sound icons pixel by pixel from signed distances, negative inside a shape. The
 * shape functions return distances on a 200 by 200 canvas, std::min joins shapes and std::max
 * intersects them, and cover turns the outcome into an opacity. paint combines these into a badge,
 * and the two accessors keep one finished sprite each.
 */
#include "menus/MenusArt.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Image.hpp"
#include "rounds/RoundsLayout.hpp"

namespace peelora {

namespace {

constexpr int SIZE = 200;

// Coverage from a signed distance (negative inside), one pixel of anti-aliasing.
float cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Projects the point onto the line and clamps t to 0..1, so beyond an end the distance is to that
// end. The two ends must differ, because the squared length is the divisor.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float vx = bx - ax, vy = by - ay;
  const float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
  return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

// The loudspeaker: a box and a cone opening to the right, left of the centre.
float speaker(float x, float y) {
  const float box = std::max(std::fabs(x - 62) - 14, std::fabs(y - 100) - 22);
  // The cone's half height grows from 22 at x = 70 to 66.1 at x = 112; the huge value outside that
  // range keeps the slope from reaching further.
  const float cone = (x < 70 || x > 112) ? 1e9f : std::fabs(y - 100) - (22 + (x - 70) * 1.05f);
  return std::min(box, std::max(cone, std::max(70 - x, x - 112)));
}

// Two arcs around (104, 100), each 14 wide. Pixels more than 0.85 radians off the rightward axis
// keep the huge distance, which cover turns into 0.
float waves(float x, float y) {
  float best = 1e9f;
  for (float radius : {30.0f, 56.0f}) {
    const float dx = x - 104, dy = y - 100;
    const float angle = std::atan2(dy, dx);
    if (std::fabs(angle) > 0.85f) continue;
    best = std::min(best, std::fabs(std::hypot(dx, dy) - radius) - 7);
  }
  return best;
}

// Subtracting 8 from the distance to the nearer diagonal gives strokes 16 wide with round ends.
float cross(float x, float y) {
  return std::min(segmentDistance(x, y, 130, 76, 170, 124), segmentDistance(x, y, 130, 124, 170, 76)) - 8;
}

std::shared_ptr<Sprite> paint(bool on) {
  auto image = std::make_shared<Image>(SIZE, SIZE);
  const Color badge = on ? RoundsLayout::SKY : RoundsLayout::PINK;
  for (int py = 0; py < SIZE; ++py) {
    for (int px = 0; px < SIZE; ++px) {
      // Sampling at pixel centres keeps the badge symmetric about (100, 100).
      const float x = px + 0.5f, y = py + 0.5f;
      const float disc = cover(std::hypot(x - 100, y - 100) - 96);
      const float mark = cover(std::min(speaker(x, y), on ? waves(x, y) : cross(x, y)));
      // Blends from badge colour to white by mark: a channel of 100 at mark 0.5 becomes 177. The
      // disc only affects alpha.
      auto mix = [&](uint8_t b, uint8_t w) { return static_cast<uint8_t>(b + (w - b) * mark); };
      image->setPixel(px, py, Color{mix(badge.r, 255), mix(badge.g, 255), mix(badge.b, 255),
                                    static_cast<uint8_t>(255 * disc)});
    }
  }
  return Sprite::whole(image);
}

}  // namespace

std::shared_ptr<Sprite> MenusArt::soundOn() {
  // A function-local static, so the painting happens on the first call and later calls share the
  // sprite.
  static const auto sprite = paint(true);
  return sprite;
}

std::shared_ptr<Sprite> MenusArt::soundOff() {
  static const auto sprite = paint(false);
  return sprite;
}

}  // namespace peelora
