#pragma once

#include <SDL.h>

#include <vector>

#include "engine/Color.hpp"
#include "engine/Rect.hpp"

namespace peelora {

// Triangles for filled shapes in output pixels, for SDL_RenderGeometry. Rotation is in degrees
// about the rect's centre, counter-clockwise on the screen. Rounded shapes get a one-pixel fringe
// that fades to clear, so their curves look smooth without multisampling.
class ShapeMesh {
 public:
  void clear();
  void addRect(const Rect& rect, Color color, float rotation);
  void addRoundedRect(const Rect& rect, float radius, Color color, float rotation);

  const std::vector<SDL_Vertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }

 private:
  // The vertices added next turn by `rotation` about the rect's centre.
  void turnAbout(const Rect& rect, float rotation);
  int addVertex(float x, float y, SDL_Color color);

  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  float centreX_ = 0;
  float centreY_ = 0;
  float cos_ = 1;
  float sin_ = 0;
};

}  // namespace peelora
