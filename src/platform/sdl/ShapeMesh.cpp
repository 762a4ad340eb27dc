/*
 * Builds one indexed triangle list out of plain and rounded rects, appending to shared vertex and
 * index vectors until clear() empties both. Each shape first stores its centre and the sine and
 * cosine of its turn, which addVertex then applies to every point, so shapes with different turns
 * can share a mesh.
 */
#include "platform/sdl/ShapeMesh.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace peelora {

namespace {

constexpr float FRINGE = 1.0f;

SDL_Color toSdl(Color c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

}  // namespace

void ShapeMesh::clear() {
  vertices_.clear();
  indices_.clear();
}

int ShapeMesh::addVertex(float x, float y, SDL_Color color) {
  // Rotate about the centre; y points down, so a counter-clockwise turn lowers y on the right.
  const float dx = x - centreX_;
  // A turn of 90 degrees has cosine 0 and sine 1, so a point 10 to the right of the centre lands
  // 10 above it.
  const float dy = y - centreY_;
  const float rx = centreX_ + dx * cos_ + dy * sin_;
  const float ry = centreY_ - dx * sin_ + dy * cos_;
  vertices_.push_back(SDL_Vertex{SDL_FPoint{rx, ry}, color, SDL_FPoint{0, 0}});
  return static_cast<int>(vertices_.size()) - 1;
}

void ShapeMesh::turnAbout(const Rect& rect, float rotation) {
  const float radians = rotation * std::numbers::pi_v<float> / 180.0f;
  centreX_ = rect.x + rect.width / 2;
  centreY_ = rect.y + rect.height / 2;
  cos_ = std::cos(radians);
  sin_ = std::sin(radians);
}

void ShapeMesh::addRect(const Rect& rect, Color color, float rotation) {
  turnAbout(rect, rotation);
  const SDL_Color c = toSdl(color);
  const int a = addVertex(rect.x, rect.y, c);
  const int b = addVertex(rect.right(), rect.y, c);
  const int d = addVertex(rect.right(), rect.bottom(), c);
  const int e = addVertex(rect.x, rect.bottom(), c);
  indices_.insert(indices_.end(), {a, b, d, a, d, e});
}

void ShapeMesh::addRoundedRect(const Rect& rect, float radius, Color color, float rotation) {
  // A radius of 50 on a 40 by 20 rect becomes 10, so opposite arcs meet but never cross.
  radius = std::clamp(radius, 0.0f, std::min(rect.width, rect.height) / 2);
  if (radius < 0.5f) {
    addRect(rect, color, rotation);
    return;
  }
  turnAbout(rect, rotation);

  // Enough segments a corner that no chord is much longer than a few pixels.
  const int segments = std::clamp(static_cast<int>(radius / 3.0f), 4, 32);
  const SDL_Color inner = toSdl(color);
  const SDL_Color outer{color.r, color.g, color.b, 0};
  const int centre = addVertex(centreX_, centreY_, inner);
  // Corner centres clockwise on the screen from the top-left, with the angle each arc starts at.
  const struct {
    float cx, cy, start;
  } corners[] = {
      {rect.x + radius, rect.y + radius, 180.0f},
      {rect.right() - radius, rect.y + radius, 270.0f},
      {rect.right() - radius, rect.bottom() - radius, 0.0f},
      {rect.x + radius, rect.bottom() - radius, 90.0f},
  };
  // The fringe straddles the true edge: radius 10 keeps full colour out to 9.5 and reaches clear
  // at 10.5.
  const float innerRadius = std::max(radius - FRINGE / 2, 0.0f);
  const float outerRadius = radius + FRINGE / 2;
  const int first = static_cast<int>(vertices_.size());
  for (const auto& corner : corners) {
    // Both ends of an arc are included, so the step from one corner's last pair to the next
    // corner's first pair forms the straight side between them.
    for (int s = 0; s <= segments; ++s) {
      const float angle = (corner.start + 90.0f * static_cast<float>(s) / static_cast<float>(segments)) *
                          std::numbers::pi_v<float> / 180.0f;
      const float ux = std::cos(angle);
      const float uy = std::sin(angle);
      addVertex(corner.cx + ux * innerRadius, corner.cy + uy * innerRadius, inner);
      addVertex(corner.cx + ux * outerRadius, corner.cy + uy * outerRadius, outer);
    }
  }
  // The ring counts inner and outer pairs: 4 segments give 5 pairs a corner, 20 in all. Each step
  // adds one triangle of the body's fan and two of the fringe, and the modulo joins the last pair
  // to the first.
  const int ring = (static_cast<int>(vertices_.size()) - first) / 2;
  for (int i = 0; i < ring; ++i) {
    const int in0 = first + 2 * i;
    const int out0 = in0 + 1;
    const int in1 = first + 2 * ((i + 1) % ring);
    const int out1 = in1 + 1;
    indices_.insert(indices_.end(), {centre, in0, in1, in0, out0, out1, in0, out1, in1});
  }
}

}  // namespace peelora
