#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Image.hpp"

namespace peelora {

// GPU copies of engine images. A copy is brought up to date when the image's version changes,
// and dropped when a frame goes by without the image being drawn. Because entries are found by
// the image's address, each also keeps a fingerprint (size, pixel buffer, a sample of pixels), so
// a new image that happens to reuse a freed one's address is never shown with the old pixels.
// Images of up to a megapixel keep a copy of the pixels last uploaded, so that a change uploads
// only the rectangle that differs, and a version bump that changed nothing uploads nothing.
// Copies are ARGB8888, the order the software renderer's own blits are fastest in, and know
// whether every pixel is opaque, so such an image can be drawn without blending.
// With `keepScaled` (a renderer that scales slowly, as the software one does), an image drawn at
// the same size twice in a row gets a copy at that size, which is then copied pixel for pixel and,
// when the image changes, rescaled only where it changed. A copy in SDL's look is scaled by the
// renderer itself, once, so it shows the pixels SDL's own scaling would draw.
class ImageTextureCache {
 public:
  struct Texture {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    // A copy made at the size asked for: draw it at exactly that size.
    bool scaled = false;
    // Names the texture's pixels: a texture made anew gets a new id, never one used before.
    uint64_t id = 0;
    // What changed in the texture (its pixels) since the last endFrame, while it kept its id.
    SDL_Rect changed{};
  };

  ImageTextureCache(SDL_Renderer* renderer, bool keepScaled) : renderer_(renderer), keepScaled_(keepScaled) {}
  ImageTextureCache(const ImageTextureCache&) = delete;
  ImageTextureCache& operator=(const ImageTextureCache&) = delete;
  ~ImageTextureCache();

  // A null texture when the image is empty or the upload failed.
  Texture texture(const Image& image);
  enum class Look { Ours, Sdl };
  // The image to be drawn at width x height output pixels.
  Texture texture(const Image& image, int width, int height, Look look = Look::Ours);
  // Drops the copies not used since the last call, and forgets what changed.
  void endFrame();

 private:
  struct Copy {
    SDL_Texture* texture = nullptr;
    uint64_t id = 0;
    SDL_Rect changed{};
  };
  struct Entry {
    Copy whole;
    std::vector<uint8_t> uploaded;
    uint64_t fingerprint = 0;
    bool opaque = false;
    bool used = false;
    Copy scaled;
    int scaledWidth = 0;
    int scaledHeight = 0;
    Look scaledLook = Look::Ours;
    // The part of the image that changed since the scaled copy was made or last brought up to date.
    SDL_Rect scaledStale{};
    // The size asked for the last time, to see a size that holds.
    int lastWidth = 0;
    int lastHeight = 0;
  };

  static uint64_t fingerprintOf(const Image& image);
  Entry* upToDate(const Image& image);
  // Into `copy` (made anew at the pixels' size when it has another), the `area` of `pixels` only
  // when given; false when that failed.
  bool upload(const Image& pixels, Copy& copy, const SDL_Rect* area = nullptr);
  bool rescale(const Image& image, Entry& entry);
  // The whole picture scaled by the renderer into the entry's copy.
  bool stretch(Entry& entry);

  SDL_Renderer* renderer_;
  bool keepScaled_;
  std::unordered_map<const Image*, Entry> entries_;
};

}  // namespace peelora
