#pragma once

#include <vector>

#include "engine/Color.hpp"
#include "engine/Image.hpp"
#include "engine/Rect.hpp"
#include "engine/TextRun.hpp"
#include "engine/Vec.hpp"

namespace peelora {

class Sprite;

// What the engine's widgets draw with. The SDL front end implements it; tests use
// RecordingRenderer. Coordinates are design pixels (1080 x 1920, y down) unless a method says
// otherwise; the implementation letterboxes them into the window. Rotations are degrees about the
// rect's centre, counter-clockwise as seen on the screen. Colours tint (multiply) images.
class Renderer {
 public:
  virtual ~Renderer() = default;

  virtual void fillRect(const Rect& rect, Color color, float rotation) = 0;
  virtual void fillRoundedRect(const Rect& rect, float radius, Color color, float rotation) = 0;
  virtual void strokeRect(const Rect& rect, float thickness, Color color) = 0;
  virtual void drawSprite(const Sprite& sprite, const Rect& dest, Color tint, float rotation) = 0;
  // The whole image; the implementation re-uploads it when image.version() changed.
  virtual void drawImage(const Image& image, const Rect& dest, Color tint, float rotation) = 0;
  virtual void drawText(const std::vector<TextRun>& runs, const Rect& box, const TextStyle& style,
                        float rotation) = 0;
  // Clips later drawing to the rect, intersected with the current clip, until popClip().
  virtual void pushClip(const Rect& rect) = 0;
  virtual void popClip() = 0;
  // Immediate-mode GUI drawing, in window pixels (origin top-left), not design pixels.
  virtual void drawScreenImage(const Image& image, const Rect& screenRect, Color tint) = 0;
  // The drawing until endGroup is one piece that moves as a whole (a row of a scrolling list),
  // placed by `origin`: a renderer may keep its pixels and, while only its place changes, draw it
  // again as a copy. Groups do not nest; the clip at beginGroup applies to the whole piece.
  virtual void beginGroup(Vec2 /*origin*/) {}
  virtual void endGroup() {}
};

}  // namespace peelora
