/*
 * Keeps textures for images in step with their pixels, uploading or rescaling as little as it can.
 * Both texture methods go through upToDate, which compares fingerprints, finds the changed
 * rectangle, uploads it to the full-size copy and adds it to scaledStale. The sized overload may
 * then bring a second copy up to date, through rescale on the CPU or stretch on the renderer, and
 * falls back to the full-size one when that fails. endFrame belongs at the end of each frame: it
 * drops entries whose used flag was not set and empties the changed rectangles.
 */
#include "platform/sdl/ImageTextureCache.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/ImageScaler.hpp"
#include "engine/Log.hpp"
#include "platform/sdl/TextureId.hpp"

namespace peelora {

namespace {

// Images up to this many pixels keep what was uploaded, to upload only what changed.
constexpr size_t LARGEST_KEPT = size_t{1} << 20;

bool isOpaque(const Image& image, const SDL_Rect& area) {
  for (int y = area.y; y < area.y + area.h; ++y) {
    const uint8_t* row = image.data() + (static_cast<size_t>(y) * image.width() + area.x) * 4;
    for (int x = 0; x < area.w; ++x) {
      if (row[x * 4 + 3] != 255) return false;
    }
  }
  return true;
}

SDL_Rect wholeOf(const Image& image) { return SDL_Rect{0, 0, image.width(), image.height()}; }

bool isEmpty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

// Grows `into` to the bounding box of both; an empty rect adds nothing. {2,2,3,3} with {6,1,2,2}
// gives {2,1,6,4}, which also covers pixels that lie in neither.
void extend(SDL_Rect& into, const SDL_Rect& area) {
  if (isEmpty(area)) return;
  if (isEmpty(into)) {
    into = area;
  } else {
    SDL_UnionRect(&into, &area, &into);
  }
}

// The rectangle of pixels that differ between the image and `before` (the same size).
SDL_Rect difference(const Image& image, const std::vector<uint8_t>& before) {
  const size_t stride = static_cast<size_t>(image.width()) * 4;
  int top = -1, bottom = -1, left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* now = image.data() + static_cast<size_t>(y) * stride;
    const uint8_t* old = before.data() + static_cast<size_t>(y) * stride;
    // Equal rows are skipped here, so a row that gets past has a differing pixel, and that is what
    // stops the two scans below without a bounds check.
    if (std::memcmp(now, old, stride) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    int first = 0;
    while (std::memcmp(now + first * 4, old + first * 4, 4) == 0) ++first;
    int last = image.width() - 1;
    while (std::memcmp(now + last * 4, old + last * 4, 4) == 0) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return SDL_Rect{};
  return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

// The pixels of a resize to `target` that read source pixels along [start, start + count).
void resizedSpan(int source, int target, int start, int count, int& first, int& length) {
  // With 100 source pixels resized to 50, a change at 10 to 13 gives from 3 and to 8, so pixels 3
  // to 7 are redone. Only 5 and 6 read the changed ones; the others are a margin on either side.
  const double ratio = static_cast<double>(source) / target;
  // A resized pixel i reads the source at (i + 0.5) * ratio - 0.5 and the pixel after it.
  const int from = static_cast<int>(std::floor((start - 0.5) / ratio - 0.5)) - 1;
  const int to = static_cast<int>(std::ceil((start + count + 0.5) / ratio - 0.5)) + 1;
  first = std::clamp(from, 0, target);
  length = std::clamp(to, 0, target) - first;
}

// Writes `from` of `pixels` into `place` of the texture.
bool fill(SDL_Texture* texture, const SDL_Rect& place, const Image& pixels, const SDL_Rect& from) {
  void* target = nullptr;
  int pitch = 0;
  // `place` and `from` must have the same size, as nothing is scaled here. The locked memory need
  // not hold the old pixels, so the whole rectangle is written.
  if (SDL_LockTexture(texture, &place, &target, &pitch) != 0) {
    Log::error(std::string("Cannot fill a texture: ") + SDL_GetError());
    return false;
  }
  // RGBA32 is the byte order R, G, B, A in memory on every host, as Image stores it.
  const uint8_t* source = pixels.data() + (static_cast<size_t>(from.y) * pixels.width() + from.x) * 4;
  SDL_ConvertPixels(from.w, from.h, SDL_PIXELFORMAT_RGBA32, source, pixels.width() * 4, SDL_PIXELFORMAT_ARGB8888,
                    target, pitch);
  SDL_UnlockTexture(texture);
  return true;
}

}  // namespace

// The cache has to go before its renderer does, since SDL_DestroyRenderer frees the renderer's
// textures as well.
ImageTextureCache::~ImageTextureCache() {
  for (auto& [image, entry] : entries_) {
    SDL_DestroyTexture(entry.whole.texture);
    SDL_DestroyTexture(entry.scaled.texture);
  }
}

uint64_t ImageTextureCache::fingerprintOf(const Image& image) {
  // Over the sizes, the buffer address, the version and 64 pixels spread over the image, a word
  // at a time (every picture drawn is looked at every frame).
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](uint64_t value) {
    hash = (hash ^ value) * 0x9e3779b97f4a7c15ull;
    hash ^= hash >> 29;
  };
  mix(static_cast<uint64_t>(image.width()));
  mix(static_cast<uint64_t>(image.height()));
  mix(reinterpret_cast<uintptr_t>(image.data()));
  mix(image.version());
  const size_t pixels = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
  // The samples are spread evenly: 6400 pixels are read at 0, 100, 200 and so on up to 6300. With
  // fewer than 64 pixels some are read more than once, and the index still stays below the pixel
  // count.
  for (size_t i = 0; i < 64 && pixels > 0; ++i) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, image.data() + (i * pixels / 64) * 4, 4);
    mix(pixel);
  }
  return hash;
}

bool ImageTextureCache::upload(const Image& pixels, Copy& copy, const SDL_Rect* area) {
  int w = 0;
  int h = 0;
  if (copy.texture != nullptr) SDL_QueryTexture(copy.texture, nullptr, nullptr, &w, &h);
  const SDL_Rect whole = wholeOf(pixels);
  if (copy.texture == nullptr || w != pixels.width() || h != pixels.height()) {
    SDL_DestroyTexture(copy.texture);
    copy.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     pixels.width(), pixels.height());
    if (copy.texture == nullptr) {
      Log::error(std::string("Cannot make a texture: ") + SDL_GetError());
      return false;
    }
    SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(copy.texture, SDL_ScaleModeLinear);
    copy.id = newTextureId();
    copy.changed = SDL_Rect{};
    // A new texture has no pixels yet, so a partial area would leave the rest undefined.
    area = nullptr;
  }
  const SDL_Rect& rect = area != nullptr ? *area : whole;
  if (!fill(copy.texture, rect, pixels, rect)) return false;
  extend(copy.changed, rect);
  return true;
}

ImageTextureCache::Entry* ImageTextureCache::upToDate(const Image& image) {
  if (image.width() <= 0 || image.height() <= 0) return nullptr;
  const uint64_t fingerprint = fingerprintOf(image);
  Entry& entry = entries_[&image];
  // Set before the returns below, so that endFrame keeps an image that did not change.
  entry.used = true;
  if (entry.whole.texture != nullptr && entry.fingerprint == fingerprint) return &entry;
  // Images above LARGEST_KEPT have an empty `uploaded`, so the sizes do not match and a change
  // uploads them whole.
  const bool comparable = entry.whole.texture != nullptr && entry.uploaded.size() == image.byteSize();
  SDL_Rect changed = comparable ? difference(image, entry.uploaded) : wholeOf(image);
  // A new fingerprint with the same pixels, as after a version bump alone: storing it lets the
  // next call return early.
  if (comparable && isEmpty(changed)) {
    entry.fingerprint = fingerprint;
    return &entry;
  }
  if (!upload(image, entry.whole, comparable ? &changed : nullptr)) {
    SDL_DestroyTexture(entry.whole.texture);
    SDL_DestroyTexture(entry.scaled.texture);
    // This also ends the life of `entry`, which must not be touched afterwards.
    entries_.erase(&image);
    return nullptr;
  }
  if (!comparable) changed = wholeOf(image);
  entry.fingerprint = fingerprint;
  // Opacity can only have changed where the pixels did.
  entry.opaque = comparable && entry.opaque ? isOpaque(image, changed) : isOpaque(image, wholeOf(image));
  // Changes pile up here over several calls until a scaled copy is next brought up to date, which
  // may be frames later.
  extend(entry.scaledStale, changed);
  if (image.byteSize() <= LARGEST_KEPT * 4) {
    if (comparable) {
      // Whole rows are copied though only some columns may differ; the rest of each row is equal
      // already.
      const size_t stride = static_cast<size_t>(image.width()) * 4;
      const size_t offset = static_cast<size_t>(changed.y) * stride;
      std::memcpy(entry.uploaded.data() + offset, image.data() + offset, static_cast<size_t>(changed.h) * stride);
    } else {
      entry.uploaded.assign(image.data(), image.data() + image.byteSize());
    }
  } else {
    entry.uploaded.clear();
  }
  return &entry;
}

ImageTextureCache::Texture ImageTextureCache::texture(const Image& image) {
  const Entry* entry = upToDate(image);
  return entry ? Texture{entry->whole.texture, entry->opaque, false, entry->whole.id, entry->whole.changed} : Texture{};
}

// There are three cases: nothing stale leaves the copy alone, no copy or a fully stale image
// scales everything, and otherwise only the output window that reads the stale pixels is scaled
// and written into place.
bool ImageTextureCache::rescale(const Image& image, Entry& entry) {
  const int width = entry.scaledWidth;
  const int height = entry.scaledHeight;
  const bool made = entry.scaled.texture != nullptr;
  if (made && isEmpty(entry.scaledStale)) return true;
  if (!made || (entry.scaledStale.w == image.width() && entry.scaledStale.h == image.height())) {
    entry.scaledStale = SDL_Rect{};
    return upload(*ImageScaler::bilinear(image, width, height), entry.scaled);
  }
  SDL_Rect window{};
  resizedSpan(image.width(), width, entry.scaledStale.x, entry.scaledStale.w, window.x, window.w);
  resizedSpan(image.height(), height, entry.scaledStale.y, entry.scaledStale.h, window.y, window.h);
  entry.scaledStale = SDL_Rect{};
  if (isEmpty(window)) return true;
  // Laid out as the full copy would be, so the window's pixels are exactly the full copy's.
  Image part(window.w, window.h);
  ImageScaler::bilinearWindow(image, width, height, window.x, window.y, part);
  if (!fill(entry.scaled.texture, window, part, wholeOf(part))) return false;
  extend(entry.scaled.changed, window);
  return true;
}

// Redraws the copy in full however small the stale part is, then puts the previous render target
// back so that the caller's drawing goes on where it was.
bool ImageTextureCache::stretch(Entry& entry) {
  entry.scaledStale = SDL_Rect{};
  Copy& copy = entry.scaled;
  if (copy.texture == nullptr) {
    copy.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, entry.scaledWidth,
                                     entry.scaledHeight);
    if (copy.texture == nullptr) return false;
    copy.id = newTextureId();
  }
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, copy.texture) != 0) return false;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  // With blending off the source alpha is stored as it is; blending onto the cleared target would
  // multiply the colour by it. The modulation is reset because an earlier draw may have left its
  // own.
  SDL_SetTextureBlendMode(entry.whole.texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(entry.whole.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(entry.whole.texture, 255);
  const SDL_Rect all{0, 0, entry.scaledWidth, entry.scaledHeight};
  const bool drawn = SDL_RenderCopy(renderer_, entry.whole.texture, nullptr, &all) == 0;
  SDL_SetRenderTarget(renderer_, target);
  SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_BLEND);
  extend(copy.changed, all);
  return drawn;
}

ImageTextureCache::Texture ImageTextureCache::texture(const Image& image, int width, int height, Look look) {
  Entry* entry = upToDate(image);
  if (entry == nullptr) return {};
  const Texture whole{entry->whole.texture, entry->opaque, false, entry->whole.id, entry->whole.changed};
  // Copies no larger than a screen: a picture zoomed far beyond one is drawn as it is.
  constexpr int LARGEST = 4096;
  if (!keepScaled_ || width <= 0 || height <= 0 || width > LARGEST || height > LARGEST ||
      (width == image.width() && height == image.height())) {
    return whole;
  }
  // Only a size that held since the last draw: a tween that scales the image every frame would
  // make a copy every frame.
  const bool kept = entry->scaled.texture != nullptr && entry->scaledWidth == width && entry->scaledHeight == height &&
                    entry->scaledLook == look;
  const bool held = entry->lastWidth == width && entry->lastHeight == height;
  entry->lastWidth = width;
  entry->lastHeight = height;
  // A first draw at 200 x 100 returns the full-size texture and notes the size; the second in a
  // row makes the copy. A single draw at 300 x 150 after that leaves the copy in place, so going
  // back to 200 x 100 uses it at once.
  if (!kept && !held) return whole;
  if (!kept) {
    entry->scaledWidth = width;
    entry->scaledHeight = height;
    entry->scaledLook = look;
    entry->scaledStale = wholeOf(image);
    // A change of look ends up here as well: stretch needs a render target texture, while fill
    // locks a streaming one, so neither can take over the other's.
    SDL_DestroyTexture(entry->scaled.texture);
    entry->scaled = Copy{};
  }
  const bool fresh = look == Look::Sdl ? isEmpty(entry->scaledStale) || stretch(*entry) : rescale(image, *entry);
  if (!fresh) return whole;
  return Texture{entry->scaled.texture, entry->opaque, true, entry->scaled.id, entry->scaled.changed};
}

// scaledStale is not cleared here, as it still describes work the scaled copy has not had.
void ImageTextureCache::endFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& entry = it->second;
    if (!entry.used) {
      SDL_DestroyTexture(entry.whole.texture);
      SDL_DestroyTexture(entry.scaled.texture);
      it = entries_.erase(it);
    } else {
      entry.used = false;
      entry.whole.changed = SDL_Rect{};
      entry.scaled.changed = SDL_Rect{};
      ++it;
    }
  }
}

}  // namespace peelora
