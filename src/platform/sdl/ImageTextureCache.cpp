#include "platform/sdl/ImageTextureCache.hpp"

#include <SDL.h>

#include <cstring>

#include "engine/ImageScaler.hpp"
#include "engine/Log.hpp"

namespace peelora {

namespace {

bool isOpaque(const Image& image) {
  const uint8_t* data = image.data();
  for (size_t i = 3; i < image.byteSize(); i += 4) {
    if (data[i] != 255) return false;
  }
  return true;
}

}  // namespace

ImageTextureCache::~ImageTextureCache() {
  for (auto& [image, entry] : entries_) {
    SDL_DestroyTexture(entry.texture);
    SDL_DestroyTexture(entry.scaled);
  }
}

uint64_t ImageTextureCache::fingerprintOf(const Image& image) {
  // FNV-1a over the sizes, the buffer address, the version and 64 pixels spread over the image.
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
  mix(image.version());
  const size_t pixels = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
  for (size_t i = 0; i < 64 && pixels > 0; ++i) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, image.data() + (i * pixels / 64) * 4, 4);
    mix(pixel);
  }
  return hash;
}

bool ImageTextureCache::upload(const Image& image, SDL_Texture*& texture) {
  int w = 0;
  int h = 0;
  if (texture != nullptr) SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  if (texture == nullptr || w != image.width() || h != image.height()) {
    SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, image.width(),
                                image.height());
    if (texture == nullptr) {
      Log::error(std::string("Cannot make a texture: ") + SDL_GetError());
      return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
    Log::error(std::string("Cannot fill a texture: ") + SDL_GetError());
    return false;
  }
  // RGBA32 is the byte order R, G, B, A in memory on every host, as Image stores it.
  SDL_ConvertPixels(image.width(), image.height(), SDL_PIXELFORMAT_RGBA32, image.data(), image.width() * 4,
                    SDL_PIXELFORMAT_ARGB8888, pixels, pitch);
  SDL_UnlockTexture(texture);
  return true;
}

ImageTextureCache::Entry* ImageTextureCache::upToDate(const Image& image) {
  if (image.width() <= 0 || image.height() <= 0) return nullptr;
  const uint64_t fingerprint = fingerprintOf(image);
  Entry& entry = entries_[&image];
  entry.used = true;
  if (entry.texture != nullptr && entry.fingerprint == fingerprint) return &entry;
  if (!upload(image, entry.texture)) {
    SDL_DestroyTexture(entry.scaled);
    entries_.erase(&image);
    return nullptr;
  }
  entry.fingerprint = fingerprint;
  entry.opaque = isOpaque(image);
  return &entry;
}

ImageTextureCache::Texture ImageTextureCache::texture(const Image& image) {
  const Entry* entry = upToDate(image);
  return entry ? Texture{entry->texture, entry->opaque, false} : Texture{};
}

ImageTextureCache::Texture ImageTextureCache::texture(const Image& image, int width, int height) {
  Entry* entry = upToDate(image);
  if (entry == nullptr) return {};
  const Texture whole{entry->texture, entry->opaque, false};
  // Copies no larger than a screen: a picture zoomed far beyond one is drawn as it is.
  constexpr int LARGEST = 4096;
  if (!keepScaled_ || width <= 0 || height <= 0 || width > LARGEST || height > LARGEST ||
      (width == image.width() && height == image.height())) {
    return whole;
  }
  if (entry->scaled != nullptr && entry->scaledWidth == width && entry->scaledHeight == height &&
      entry->scaledFingerprint == entry->fingerprint) {
    return Texture{entry->scaled, entry->opaque, true};
  }
  // Only a size and picture that held since the last draw: a tween that scales the image every
  // frame would make a copy every frame.
  const bool held = entry->lastWidth == width && entry->lastHeight == height && entry->lastFingerprint == entry->fingerprint;
  entry->lastWidth = width;
  entry->lastHeight = height;
  entry->lastFingerprint = entry->fingerprint;
  if (!held) return whole;
  const auto scaled = ImageScaler::bilinear(image, width, height);
  if (!upload(*scaled, entry->scaled)) return whole;
  entry->scaledWidth = width;
  entry->scaledHeight = height;
  entry->scaledFingerprint = entry->fingerprint;
  return Texture{entry->scaled, entry->opaque, true};
}

void ImageTextureCache::endFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.used) {
      SDL_DestroyTexture(it->second.texture);
      SDL_DestroyTexture(it->second.scaled);
      it = entries_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace peelora
