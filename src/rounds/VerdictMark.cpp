/*
 * Draws a white disc in the largest square centred in the object's rect, then two strokes over it
 * that form the tick or the cross. Each stroke is a rounded bar laid flat around its midpoint and
 * then turned, and all sizes derive from the badge radius.
 */
#include "rounds/VerdictMark.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Renderer.hpp"
#include "engine/Transform.hpp"

namespace peelora {

namespace {

struct Point {
  float x, y;
};

// A stroke from a to b with round ends; points are in badge radii from its centre, y down.
void stroke(Renderer& renderer, Vec2 centre, float radius, Point a, Point b, float thickness, Color color) {
  const float dx = (b.x - a.x) * radius;
  const float dy = (b.y - a.y) * radius;
  const float length = std::sqrt(dx * dx + dy * dy);
  const float mx = centre.x + (a.x + b.x) / 2 * radius;
  const float my = centre.y + (a.y + b.y) / 2 * radius;
  // One extra thickness centres the round caps on a and b: length 50 and thickness 10 give a 60 by
  // 10 bar with corner radius 5.
  const Rect bar{mx - (length + thickness) / 2, my - thickness / 2, length + thickness, thickness};
  // Screen angles turn counter-clockwise while y grows downward.
  const float degrees = std::atan2(-dy, dx) * 180.0f / 3.14159265f;
  renderer.fillRoundedRect(bar, thickness / 2, color, degrees);
}

}  // namespace

void VerdictMark::draw(Renderer& renderer) const {
  const Rect rect = transform().worldRect();
  const float radius = std::min(rect.width, rect.height) / 2;
  if (radius <= 0) return;
  const Vec2 centre = rect.centre();
  const Rect badge{centre.x - radius, centre.y - radius, radius * 2, radius * 2};
  renderer.fillRoundedRect(badge, radius, Color::white(), 0);
  const float thickness = radius * 0.3f;
  if (correct) {
    stroke(renderer, centre, radius, {-0.45f, 0.02f}, {-0.12f, 0.36f}, thickness, tickColor);
    // Starts where the first stroke ends, so the round caps overlap and close the corner.
    stroke(renderer, centre, radius, {-0.12f, 0.36f}, {0.46f, -0.34f}, thickness, tickColor);
  } else {
    stroke(renderer, centre, radius, {-0.38f, -0.38f}, {0.38f, 0.38f}, thickness, crossColor);
    stroke(renderer, centre, radius, {-0.38f, 0.38f}, {0.38f, -0.38f}, thickness, crossColor);
  }
}

}  // namespace peelora
