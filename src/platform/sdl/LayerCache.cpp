/*
 * Decides when a group's drawing is worth a texture, and makes that texture from the caller's plan
 * and draw functions. Within a frame, note comes first, then due or layer, then endFrame, which
 * drops content that was not noted and counts a frame for the rest. New content thus gets nothing
 * in its first frame, where frames is 0, and can get a layer in its second, where frames is 1.
 */
#include "platform/sdl/LayerCache.hpp"

namespace peelora {

LayerCache::~LayerCache() {
  for (auto& [content, entry] : entries_) {
    if (entry.layer.texture != nullptr) SDL_DestroyTexture(entry.layer.texture);
  }
}

void LayerCache::note(uint64_t content, bool stale) {
  Entry& entry = entries_[content];
  if (stale) {
    if (entry.layer.texture != nullptr) SDL_DestroyTexture(entry.layer.texture);
    // Resetting the entry also sets frames back to 0, so a picture that changes every frame does
    // not have a layer made each time.
    entry = Entry{};
  }
  entry.used = true;
}

const LayerCache::Layer* LayerCache::layer(SDL_Renderer* renderer, uint64_t content, const Plan& plan,
                                           const DrawCalls& draw) {
  auto it = entries_.find(content);
  if (it == entries_.end() || it->second.frames == 0) return nullptr;
  Entry& entry = it->second;
  if (!entry.made) {
    // Set whatever the outcome: a failed make is not tried again while the entry stays as it is.
    entry.made = true;
    entry.usable = make(renderer, plan, draw, entry.layer);
  }
  return entry.usable ? &entry.layer : nullptr;
}

bool LayerCache::due(uint64_t content) const {
  auto it = entries_.find(content);
  return it != entries_.end() && it->second.frames > 0 && !it->second.made;
}

bool LayerCache::make(SDL_Renderer* renderer, const Plan& plan, const DrawCalls& draw, Layer& layer) {
  plan(layer.opaque, layer.mixed);
  // This counts as usable without a texture: there is nothing to copy, only mixed parts to draw.
  if (layer.opaque.empty()) return true;
  layer.area = layer.opaque.front();
  // The texture spans the bounding box of the opaque parts, gaps included.
  for (const SDL_Rect& part : layer.opaque) SDL_UnionRect(&layer.area, &part, &layer.area);
  // The output's own format, so that the copy is a plain one.
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  Uint32 format = window != nullptr ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
  if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_ARGB8888;
  layer.texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, layer.area.w, layer.area.h);
  SDL_Texture* target = SDL_GetRenderTarget(renderer);
  if (layer.texture == nullptr || SDL_SetRenderTarget(renderer, layer.texture) != 0) {
    if (layer.texture != nullptr) SDL_DestroyTexture(layer.texture);
    layer = Layer{};
    return false;
  }
  // What lies under the calls does not matter: only pixels that an opaque call covers are copied.
  draw(SDL_Point{-layer.area.x, -layer.area.y}, SDL_Rect{0, 0, layer.area.w, layer.area.h});
  SDL_SetRenderTarget(renderer, target);
  SDL_SetTextureBlendMode(layer.texture, SDL_BLENDMODE_NONE);
  return true;
}

void LayerCache::endFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& entry = it->second;
    if (!entry.used) {
      if (entry.layer.texture != nullptr) SDL_DestroyTexture(entry.layer.texture);
      it = entries_.erase(it);
      continue;
    }
    entry.used = false;
    ++entry.frames;
    ++it;
  }
}

}  // namespace peelora
