#include "platform/sdl/SdlRenderer.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/Sprite.hpp"
#include "platform/sdl/TextLayout.hpp"

namespace peelora {

namespace {

Rect intersect(const Rect& a, const Rect& b) {
  const float x = std::max(a.x, b.x);
  const float y = std::max(a.y, b.y);
  const float right = std::min(a.right(), b.right());
  const float bottom = std::min(a.bottom(), b.bottom());
  return {x, y, std::max(right - x, 0.0f), std::max(bottom - y, 0.0f)};
}

SDL_FRect toSdl(const Rect& r) { return SDL_FRect{r.x, r.y, r.width, r.height}; }

// The pixels whose centres lie inside the rect: its edges rounded to the nearest pixel border.
SDL_Rect pixelsOf(const Rect& r) {
  const int x = static_cast<int>(std::lround(r.x));
  const int y = static_cast<int>(std::lround(r.y));
  return SDL_Rect{x, y, static_cast<int>(std::lround(r.right())) - x, static_cast<int>(std::lround(r.bottom())) - y};
}

SDL_Color toSdl(Color c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

SDL_FRect toSdl(const SDL_Rect& r) {
  return SDL_FRect{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
}

bool isSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer),
      fonts_(fonts),
      images_(renderer, isSoftware(renderer)),
      texts_(renderer),
      corners_(renderer),
      list_(isSoftware(renderer)) {}

void SdlRenderer::beginFrame(Color background, Color bars) {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  outputSize_ = {static_cast<float>(w), static_cast<float>(h)};
  letterbox_ = Letterbox(outputSize_);
  clips_.assign(1, letterbox_.viewport());
  list_.begin(w, h);
  groupDepth_ = 0;
  const SDL_Rect output{0, 0, w, h};
  const SDL_Rect canvas = pixelsOf(letterbox_.viewport());
  if (canvas.x > 0 || canvas.y > 0 || canvas.w < w || canvas.h < h) {
    list_.fill(output, &output, 1, SDL_Color{bars.r, bars.g, bars.b, 255});
  }
  background_ = background;
  backgroundPending_ = true;
  applyClip();
}

void SdlRenderer::paintBackground() {
  if (!backgroundPending_) return;
  backgroundPending_ = false;
  const SDL_Rect canvas = pixelsOf(letterbox_.viewport());
  list_.fill(output(), &canvas, 1, SDL_Color{background_.r, background_.g, background_.b, 255});
}

SDL_Rect SdlRenderer::output() const {
  return SDL_Rect{0, 0, static_cast<int>(outputSize_.x), static_cast<int>(outputSize_.y)};
}

void SdlRenderer::endFrame() {
  paintBackground();
  list_.replay(renderer_);
  images_.endFrame();
  texts_.endFrame();
  measures_.endFrame();
  corners_.endFrame();
}

std::shared_ptr<Image> SdlRenderer::readFrame() {
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
  paintBackground();
  list_.replay(renderer_);
  auto image = std::make_shared<Image>(w, h);
  SDL_RenderSetClipRect(renderer_, nullptr);
  const int result = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image->data(), w * 4);
  if (result != 0) return nullptr;
  // The frame is opaque; some drivers leave alpha undefined.
  for (size_t i = 3; i < image->byteSize(); i += 4) image->data()[i] = 255;
  image->markChanged();
  return image;
}

void SdlRenderer::applyClip() {
  const Rect& c = clips_.empty() ? letterbox_.viewport() : clips_.back();
  // SDL clips whole pixels; round outward-in consistently so neighbouring clips meet.
  SDL_Rect r{static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)), 0, 0};
  r.w = static_cast<int>(std::lround(c.right())) - r.x;
  r.h = static_cast<int>(std::lround(c.bottom())) - r.y;
  // An empty clip hides what is drawn under it.
  clip_ = r.w > 0 && r.h > 0 ? r : SDL_Rect{};
}

void SdlRenderer::drawMesh() {
  list_.geometry(clip_, mesh_.vertices(), mesh_.indices());
  mesh_.clear();
}

void SdlRenderer::fillPixels(const SDL_Rect* rects, int count, Color color) {
  // An opaque fill needs no blending, which the software renderer does a pixel at a time.
  list_.fill(clip_, rects, count, toSdl(color));
}

void SdlRenderer::fillRect(const Rect& rect, Color color, float rotation) {
  if (color.a == 0) return;
  paintBackground();
  if (rotation != 0) {
    mesh_.addRect(toOutput(rect), color, rotation);
    drawMesh();
    return;
  }
  const SDL_Rect pixels = pixelsOf(toOutput(rect));
  if (pixels.w > 0 && pixels.h > 0) fillPixels(&pixels, 1, color);
}

void SdlRenderer::fillRoundedRect(const Rect& rect, float radius, Color color, float rotation) {
  if (color.a == 0) return;
  paintBackground();
  const Rect out = toOutput(rect);
  const SDL_Rect p = pixelsOf(out);
  if (p.w <= 0 || p.h <= 0) return;
  const int r = std::clamp(static_cast<int>(std::lround(radius * letterbox_.scale())), 0, std::min(p.w, p.h) / 2);
  if (rotation == 0 && r == 0) {
    fillPixels(&p, 1, color);
    return;
  }
  const CornerTextureCache::Disc disc = rotation == 0 ? corners_.disc(r, color) : CornerTextureCache::Disc{};
  if (disc.texture == nullptr) {
    // Turned (or no disc could be made): one fan of triangles with a faded rim.
    mesh_.addRoundedRect(out, radius * letterbox_.scale(), color, rotation);
    drawMesh();
    return;
  }
  // The body: the middle band at full width, the bands between the corners above and below it.
  SDL_Rect bands[3];
  int count = 0;
  for (const SDL_Rect& band : {SDL_Rect{p.x, p.y + r, p.w, p.h - 2 * r}, SDL_Rect{p.x + r, p.y, p.w - 2 * r, r},
                               SDL_Rect{p.x + r, p.y + p.h - r, p.w - 2 * r, r}}) {
    if (band.w > 0 && band.h > 0) bands[count++] = band;
  }
  if (count > 0) fillPixels(bands, count, color);
  const int right = p.x + p.w - r;
  const int bottom = p.y + p.h - r;
  const SDL_Rect corners[][2] = {
      {{0, 0, r, r}, {p.x, p.y, r, r}},
      {{r, 0, r, r}, {right, p.y, r, r}},
      {{r, r, r, r}, {right, bottom, r, r}},
      {{0, r, r, r}, {p.x, bottom, r, r}},
  };
  for (const auto& [source, dest] : corners) {
    list_.copy(clip_, DrawList::Copy{disc.texture, disc.id, {}, true, {255, 255, 255, 255}, &source, toSdl(dest), 0});
  }
}

void SdlRenderer::strokeRect(const Rect& rect, float thickness, Color color) {
  if (color.a == 0 || thickness <= 0) return;
  paintBackground();
  const SDL_Rect p = pixelsOf(toOutput(rect));
  const int t = std::min({std::max(1, static_cast<int>(std::lround(thickness * letterbox_.scale()))), p.w / 2, p.h / 2});
  if (t <= 0) return;
  const SDL_Rect sides[] = {
      {p.x, p.y, p.w, t},
      {p.x, p.y + p.h - t, p.w, t},
      {p.x, p.y + t, t, p.h - 2 * t},
      {p.x + p.w - t, p.y + t, t, p.h - 2 * t},
  };
  fillPixels(sides, 4, color);
}

void SdlRenderer::drawTexture(const Image& image, const Rect* source, const Rect& outputDest, Color tint,
                              float rotation, ImageTextureCache::Look look) {
  if (tint.a == 0 || outputDest.width <= 0 || outputDest.height <= 0) return;
  const bool upright = rotation == 0 && source == nullptr;
  // SDL's own scaling puts the picture on the whole pixels its corner and size are cut down to.
  const SDL_Rect pixels = look == ImageTextureCache::Look::Sdl
                              ? SDL_Rect{static_cast<int>(outputDest.x), static_cast<int>(outputDest.y),
                                         static_cast<int>(outputDest.width), static_cast<int>(outputDest.height)}
                              : pixelsOf(outputDest);
  const ImageTextureCache::Texture texture =
      upright ? images_.texture(image, pixels.w, pixels.h, look) : images_.texture(image);
  if (texture.texture == nullptr) return;
  const bool opaque = texture.opaque && tint.a == 255;
  const SDL_Rect canvas = pixelsOf(letterbox_.viewport());
  SDL_Rect covered{};
  // An opaque picture over the whole canvas, unclipped, paints the background itself.
  const bool coversCanvas = opaque && upright && clips_.size() == 1 && SDL_IntersectRect(&pixels, &canvas, &covered) &&
                            SDL_RectEquals(&covered, &canvas);
  if (coversCanvas) {
    backgroundPending_ = false;
  } else {
    paintBackground();
  }
  DrawList::Copy copy{texture.texture, texture.id, texture.changed, !opaque, toSdl(tint), nullptr, toSdl(pixels), 0};
  if (texture.scaled) {
    list_.copy(clip_, copy);
    return;
  }
  SDL_Rect src{};
  if (source != nullptr) {
    src = SDL_Rect{static_cast<int>(std::lround(source->x)), static_cast<int>(std::lround(source->y)),
                   static_cast<int>(std::lround(source->width)), static_cast<int>(std::lround(source->height))};
  }
  copy.source = source ? &src : nullptr;
  copy.dest = toSdl(outputDest);
  // SDL turns clockwise; our angles are counter-clockwise.
  copy.angle = -rotation;
  list_.copy(clip_, copy);
}

void SdlRenderer::drawSprite(const Sprite& sprite, const Rect& dest, Color tint, float rotation) {
  if (!sprite.texture()) return;
  const Rect source = sprite.sourceRect();
  const Image& image = *sprite.texture();
  // A sprite of the whole picture may get a copy at the size it is drawn, scaled as SDL scales
  // sprites.
  const bool whole = source.x == 0 && source.y == 0 && source.width == static_cast<float>(image.width()) &&
                     source.height == static_cast<float>(image.height());
  drawTexture(image, whole ? nullptr : &source, toOutput(dest), tint, rotation,
              ImageTextureCache::Look::Sdl);
}

void SdlRenderer::drawImage(const Image& image, const Rect& dest, Color tint, float rotation) {
  drawTexture(image, nullptr, toOutput(dest), tint, rotation);
}

void SdlRenderer::drawScreenImage(const Image& image, const Rect& screenRect, Color tint) {
  paintBackground();
  // The GUI pass draws in window pixels, over the bars too.
  clip_ = output();
  drawTexture(image, nullptr, screenRect, tint, 0);
  applyClip();
}

void SdlRenderer::drawText(const std::vector<TextRun>& runs, const Rect& box, const TextStyle& style,
                           float rotation) {
  const float scale = letterbox_.scale();
  if (scale <= 0) return;
  const bool bold = style.fontStyle == FontStyle::Bold;
  // A label is mostly of one size, measured piece by piece: the font is looked up once a size.
  int lastSize = -1;
  FontLibrary::Font lastFont;
  auto fontFor = [&](float designSize) -> const FontLibrary::Font& {
    const int size = static_cast<int>(std::lround(designSize * scale));
    if (size != lastSize) {
      lastFont = fonts_.font(style.font, size, bold);
      lastSize = size;
    }
    return lastFont;
  };
  // Measured in output pixels, laid out in output pixels.
  const TextLayout::Measure measure = [&](std::string_view text, float designSize) {
    return measures_.measure(fontFor(designSize), text);
  };
  const Rect out = toOutput(box);
  paintBackground();
  const TextLayout layout = TextLayout::layout(style.ellipsis && !style.wrap ? TextLayout::ellipsize(runs, out.width, measure) : runs,
                                               out.width, out.height, style.alignment, style.wrap,
                                               style.caretIndex, measure);
  const Vec2 centre = out.centre();
  const float radians = rotation * 3.14159265f / 180.0f;
  // A rotated label turns as a whole about its box's centre: each piece's centre moves with it.
  auto place = [&](float x, float y, float w, float h) {
    const float dx = out.x + x + w / 2 - centre.x;
    const float dy = out.y + y + h / 2 - centre.y;
    const float cx = centre.x + dx * std::cos(radians) + dy * std::sin(radians);
    const float cy = centre.y - dx * std::sin(radians) + dy * std::cos(radians);
    return Rect{cx - w / 2, cy - h / 2, w, h};
  };
  for (const auto& piece : layout.pieces()) {
    const FontLibrary::Font font = fontFor(piece.fontSize);
    const auto& entry = texts_.texture(font.font, font.key, piece.text, style.color);
    if (entry.texture == nullptr) continue;
    const SDL_FRect dst = toSdl(place(piece.x, piece.y, static_cast<float>(entry.width),
                                      static_cast<float>(entry.height)));
    list_.copy(clip_, DrawList::Copy{entry.texture, entry.id, {}, true, {255, 255, 255, style.color.a}, nullptr, dst,
                                     -rotation});
  }
  if (layout.caret()) {  // the widget blinks it by leaving caretIndex out
    const auto& caret = *layout.caret();
    const float width = std::max(2.0f, 4.0f * scale);
    mesh_.addRect(place(caret.x - width / 2, caret.y, width, caret.height), style.color, rotation);
    drawMesh();
  }
}

void SdlRenderer::beginGroup(Vec2 origin) {
  // A group inside a group is drawn as part of the outer one.
  if (groupDepth_++ > 0) return;
  paintBackground();
  const Vec2 at = letterbox_.designToWindow(origin);
  groupOrigin_ = origin;
  outerClips_ = clips_;
  list_.beginGroup(clip_, SDL_Point{static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))});
  // The group draws in pixels of its own, unclipped: only where it lands on the output is clipped.
  clips_.assign(1, Rect{-GROUP_REACH, -GROUP_REACH, 2 * GROUP_REACH, 2 * GROUP_REACH});
  applyClip();
}

void SdlRenderer::endGroup() {
  if (groupDepth_ == 0 || --groupDepth_ > 0) return;
  list_.endGroup();
  clips_ = outerClips_;
  applyClip();
}

Rect SdlRenderer::toOutput(const Rect& design) const {
  if (groupDepth_ == 0) return letterbox_.designToWindow(design);
  // Relative to the group's origin, with the float noise of the subtraction taken off, so that a
  // group draws the same pixels of its own wherever it is.
  auto relative = [](float value, float origin) { return std::nearbyint((value - origin) * 1024.0f) / 1024.0f; };
  const float scale = letterbox_.scale();
  return Rect{relative(design.x, groupOrigin_.x) * scale, relative(design.y, groupOrigin_.y) * scale,
              design.width * scale, design.height * scale};
}

void SdlRenderer::pushClip(const Rect& rect) {
  const Rect current = clips_.empty() ? letterbox_.viewport() : clips_.back();
  clips_.push_back(intersect(current, toOutput(rect)));
  applyClip();
}

void SdlRenderer::popClip() {
  // The canvas clip at the bottom stays.
  if (clips_.size() > 1) clips_.pop_back();
  applyClip();
}

}  // namespace peelora
