#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/Image.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace peelora {

// GPU copies of engine images. A copy is uploaded again when the image's version changes, and
// dropped when a frame goes by without the image being drawn. Because entries are found by the
// image's address, each also keeps a fingerprint (size, pixel buffer, a sample of pixels), so a
// new image that happens to reuse a freed one's address is never shown with the old pixels.
// Copies are ARGB8888, the order the software renderer's own blits are fastest in, and know
// whether every pixel is opaque, so such an image can be drawn without blending.
// With `keepScaled` (a renderer that scales slowly, as the software one does), an image drawn
// unchanged at the same size twice in a row gets a copy at that size, made once and then copied
// pixel for pixel.
class ImageTextureCache {
 public:
  struct Texture {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    // A copy made at the size asked for: draw it at exactly that size.
    bool scaled = false;
  };

  ImageTextureCache(SDL_Renderer* renderer, bool keepScaled) : renderer_(renderer), keepScaled_(keepScaled) {}
  ImageTextureCache(const ImageTextureCache&) = delete;
  ImageTextureCache& operator=(const ImageTextureCache&) = delete;
  ~ImageTextureCache();

  // A null texture when the image is empty or the upload failed.
  Texture texture(const Image& image);
  // The image to be drawn at width x height output pixels.
  Texture texture(const Image& image, int width, int height);
  // Drops the copies not used since the last call.
  void endFrame();

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    uint64_t fingerprint = 0;
    bool opaque = false;
    bool used = false;
    SDL_Texture* scaled = nullptr;
    int scaledWidth = 0;
    int scaledHeight = 0;
    uint64_t scaledFingerprint = 0;
    // The size and pixels asked for the last time, to see a size that holds.
    int lastWidth = 0;
    int lastHeight = 0;
    uint64_t lastFingerprint = 0;
  };

  static uint64_t fingerprintOf(const Image& image);
  Entry* upToDate(const Image& image);
  // Into `texture` (remade at the image's size when it has another); false when that failed.
  bool upload(const Image& image, SDL_Texture*& texture);

  SDL_Renderer* renderer_;
  bool keepScaled_;
  std::unordered_map<const Image*, Entry> entries_;
};

}  // namespace peelora
