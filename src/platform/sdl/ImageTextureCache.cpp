#include "platform/sdl/ImageTextureCache.hpp"

#include <SDL.h>

#include <cstring>

#include "engine/Log.hpp"
#include "platform/sdl/UnusedTextures.hpp"

namespace peelora {

ImageTextureCache::~ImageTextureCache() {
  for (auto& [image, entry] : entries_) SDL_DestroyTexture(entry.texture);
}

uint64_t ImageTextureCache::fingerprintOf(const Image& image) {
  // FNV-1a over the sizes, the buffer address and 64 pixels spread over the image.
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash ^= (value >> (i * 8)) & 0xff;
      hash *= 1099511628211ull;
    }
  };
  mix(static_cast<uint64_t>(image.width()));
  mix(static_cast<uint64_t>(image.height()));
  mix(reinterpret_cast<uintptr_t>(image.data()));
  const size_t pixels = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
  for (size_t i = 0; i < 64 && pixels > 0; ++i) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, image.data() + (i * pixels / 64) * 4, 4);
    mix(pixel);
  }
  return hash;
}

SDL_Texture* ImageTextureCache::texture(const Image& image) {
  if (image.width() <= 0 || image.height() <= 0) return nullptr;
  const uint64_t fingerprint = fingerprintOf(image);
  Entry& entry = entries_[&image];
  entry.used = true;
  if (entry.texture != nullptr && entry.version == image.version() && entry.fingerprint == fingerprint) {
    return entry.texture;
  }
  int w = 0;
  int h = 0;
  if (entry.texture != nullptr) SDL_QueryTexture(entry.texture, nullptr, nullptr, &w, &h);
  if (entry.texture == nullptr || w != image.width() || h != image.height()) {
    SDL_DestroyTexture(entry.texture);
    // RGBA32 is the byte order R, G, B, A in memory on every host, as Image stores it.
    entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width(),
                                      image.height());
    if (entry.texture == nullptr) {
      Log::error(std::string("Cannot make a texture: ") + SDL_GetError());
      entries_.erase(&image);
      return nullptr;
    }
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
  }
  SDL_UpdateTexture(entry.texture, nullptr, image.data(), image.width() * 4);
  entry.version = image.version();
  entry.fingerprint = fingerprint;
  return entry.texture;
}

void ImageTextureCache::endFrame() { dropUnusedTextures(entries_); }

}  // namespace peelora
