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
class ImageTextureCache {
 public:
  explicit ImageTextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ImageTextureCache(const ImageTextureCache&) = delete;
  ImageTextureCache& operator=(const ImageTextureCache&) = delete;
  ~ImageTextureCache();

  // nullptr when the image is empty or the upload failed.
  SDL_Texture* texture(const Image& image);
  // Drops the copies not used since the last call.
  void endFrame();

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    uint64_t fingerprint = 0;
    bool used = false;
  };

  static uint64_t fingerprintOf(const Image& image);

  SDL_Renderer* renderer_;
  std::unordered_map<const Image*, Entry> entries_;
};

}  // namespace peelora
