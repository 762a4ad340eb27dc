/*
 * Draws antialiased discs on the CPU, uploads each as a static texture and keeps it under its
 * radius and colour for later frames. A request marks its entry as used and builds the texture
 * only when the key is new; endFrame hands the entries to the shared sweep for unused textures.
 * Callers ask for their discs during a frame and call endFrame after it.
 */
#include "platform/sdl/CornerTextureCache.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Log.hpp"
#include "platform/sdl/TextureId.hpp"
#include "platform/sdl/UnusedTextures.hpp"

namespace peelora {

namespace {

SDL_Texture* makeDisc(SDL_Renderer* renderer, int radius, Color color) {
  const Uint32 rgb = (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
  const int side = 2 * radius;
  std::vector<Uint32> pixels(static_cast<size_t>(side) * static_cast<size_t>(side));
  const float r = static_cast<float>(radius);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Coverage of the pixel centre: full inside radius - 1/2, clear outside radius + 1/2.
      const float distance = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
      // With radius 1 the four pixel centres lie 0.707 from the middle, so coverage is 0.793 and
      // an opaque colour gets alpha 202.
      const float coverage = std::clamp(r + 0.5f - distance, 0.0f, 1.0f);
      const auto alpha = static_cast<Uint32>(std::lround(coverage * static_cast<float>(color.a)));
      pixels[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)] = (alpha << 24) | rgb;
    }
  }
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side, side);
  if (texture == nullptr || SDL_UpdateTexture(texture, nullptr, pixels.data(), side * 4) != 0) {
    Log::error(std::string("Cannot make a corner texture: ") + SDL_GetError());
    if (texture != nullptr) SDL_DestroyTexture(texture);
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

}  // namespace

// Has to run while the renderer still exists, since SDL destroys a renderer's textures along with
// it.
CornerTextureCache::~CornerTextureCache() {
  for (auto& [radius, entry] : entries_) SDL_DestroyTexture(entry.texture);
}

CornerTextureCache::Disc CornerTextureCache::disc(int radius, Color color) {
  if (radius < 1) return {};
  const uint32_t key = (uint32_t{color.r} << 24) | (uint32_t{color.g} << 16) | (uint32_t{color.b} << 8) | color.a;
  auto [it, added] = entries_.try_emplace(std::make_pair(radius, key));
  Entry& entry = it->second;
  entry.used = true;
  // A failed upload leaves a null texture in the entry, so the same key is not tried again while
  // that entry stays.
  if (added) {
    entry.texture = makeDisc(renderer_, radius, color);
    entry.id = newTextureId();
  }
  return Disc{entry.texture, entry.id};
}

void CornerTextureCache::endFrame() { dropUnusedTextures(entries_); }

}  // namespace peelora
