/*
 * Renders each distinct combination of font, text and colour once into a texture and hands back
 * the stored entry on later requests, marking it as used for the clean-up at the frame's end.
 */
#include "platform/sdl/TextTextureCache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/Log.hpp"
#include "platform/sdl/TextureId.hpp"
#include "platform/sdl/UnusedTextures.hpp"

namespace peelora {

TextTextureCache::~TextTextureCache() {
  // Destroying an SDL renderer also frees its textures, so this cache must go first.
  for (auto& [key, entry] : entries_) SDL_DestroyTexture(entry.texture);
}

const TextTextureCache::Entry& TextTextureCache::texture(TTF_Font* font, const std::string& fontKey,
                                                         const std::string& text, Color color) {
  // Opacity stays out of the key, so fading text keeps one texture; red 255, green 128, blue 0
  // packs to 0xFF8000.
  const uint32_t rgb = (uint32_t{color.r} << 16) | (uint32_t{color.g} << 8) | color.b;
  auto [it, added] = entries_.try_emplace({fontKey, text, rgb});
  Entry& entry = it->second;
  entry.used = true;
  // A failed render also leaves its entry behind, so it is not retried or logged again while that
  // entry stays cached.
  if (!added || font == nullptr || text.empty()) return entry;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255});
  if (surface == nullptr) {
    Log::error(std::string("Cannot render text: ") + TTF_GetError());
    return entry;
  }
  entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  entry.id = newTextureId();
  entry.width = surface->w;
  entry.height = surface->h;
  SDL_FreeSurface(surface);
  if (entry.texture != nullptr) {
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
  }
  return entry;
}

void TextTextureCache::endFrame() { dropUnusedTextures(entries_); }

}  // namespace peelora
