#pragma once

#include <memory>
#include <vector>

#include "engine/Letterbox.hpp"
#include "engine/Renderer.hpp"
#include "platform/sdl/CornerTextureCache.hpp"
#include "platform/sdl/DrawList.hpp"
#include "platform/sdl/FontLibrary.hpp"
#include "platform/sdl/ImageTextureCache.hpp"
#include "platform/sdl/ShapeMesh.hpp"
#include "platform/sdl/TextMeasureCache.hpp"
#include "platform/sdl/TextTextureCache.hpp"


namespace peelora {

// Draws the engine's widgets with an SDL_Renderer: design pixels are letterboxed into the
// renderer's output (real pixels, so high-DPI windows stay sharp), text comes from SDL_ttf at
// the output size, images are cached as textures. Upright rounded rects are plain rects for the
// body and four corners cut from a cached disc texture (cheap on the software renderer too);
// turned shapes are triangles. On the software renderer, what it does slowly is avoided: opaque
// pictures are copied without blending, a picture drawn at a steady size other than its own is
// scaled once (ImageTextureCache), text and corners carry their colour instead of a tint, and the
// canvas is not filled first when an opaque picture covers it whole. The calls of a frame are
// recorded and drawn at its end (DrawList): on the software renderer only where the frame differs
// from the last one, and a group (a row of a list) that only moved as a copy of its pixels. Main
// thread only.
class SdlRenderer : public Renderer {
 public:
  SdlRenderer(SDL_Renderer* renderer, FontLibrary& fonts);

  // Clears the bars and the canvas, and takes the output size for this frame.
  void beginFrame(Color background, Color bars);
  // Draws the frame and drops caches of what it did not draw. Call after drawing, before
  // presenting.
  void endFrame();
  // The next frame is drawn whole: the output's pixels were lost (a window shown again).
  void invalidate() { list_.invalidate(); }
  const DrawList& drawList() const { return list_; }

  const Letterbox& letterbox() const { return letterbox_; }
  // Output size in pixels (the window's size in real pixels).
  Vec2 outputSize() const { return outputSize_; }
  // The pixels drawn so far this frame, row 0 at the top; nullptr when they cannot be read.
  std::shared_ptr<Image> readFrame();

  void fillRect(const Rect& rect, Color color, float rotation) override;
  void fillRoundedRect(const Rect& rect, float radius, Color color, float rotation) override;
  void strokeRect(const Rect& rect, float thickness, Color color) override;
  void drawSprite(const Sprite& sprite, const Rect& dest, Color tint, float rotation) override;
  void drawImage(const Image& image, const Rect& dest, Color tint, float rotation) override;
  void drawText(const std::vector<TextRun>& runs, const Rect& box, const TextStyle& style, float rotation) override;
  void pushClip(const Rect& rect) override;
  void popClip() override;
  void drawScreenImage(const Image& image, const Rect& screenRect, Color tint) override;
  void beginGroup(Vec2 origin) override;
  void endGroup() override;

 private:
  void drawTexture(const Image& image, const Rect* source, const Rect& outputDest, Color tint, float rotation,
                   ImageTextureCache::Look look = ImageTextureCache::Look::Ours);
  void drawMesh();
  // Upright shapes are filled as whole output pixels, so the pieces of one shape meet exactly.
  void fillPixels(const SDL_Rect* rects, int count, Color color);
  void applyClip();
  // Fills the canvas with the frame's background unless that was done (or is not needed).
  void paintBackground();
  SDL_Rect output() const;
  // Design pixels to output pixels; inside a group, to the group's own pixels.
  Rect toOutput(const Rect& design) const;

  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  ImageTextureCache images_;
  TextTextureCache texts_;
  TextMeasureCache measures_;
  CornerTextureCache corners_;
  ShapeMesh mesh_;
  DrawList list_;
  Letterbox letterbox_{Vec2{Letterbox::DESIGN_WIDTH, Letterbox::DESIGN_HEIGHT}};
  Vec2 outputSize_{Letterbox::DESIGN_WIDTH, Letterbox::DESIGN_HEIGHT};
  // In output pixels; the canvas itself is the base, so nothing lands on the bars.
  std::vector<Rect> clips_;
  // The innermost clip in whole output pixels; empty when it hides everything.
  SDL_Rect clip_{};
  Color background_{};
  bool backgroundPending_ = false;
  // How far a group may draw from its origin, in output pixels.
  static constexpr float GROUP_REACH = 16384.0f;
  int groupDepth_ = 0;
  Vec2 groupOrigin_{};
  std::vector<Rect> outerClips_;
};

}  // namespace peelora
