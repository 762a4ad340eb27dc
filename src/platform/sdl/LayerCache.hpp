#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace peelora {

// The drawing of a group of calls (a row of a list, DrawList) kept in a texture of its own, by the
// group's content, so that a group that only moved is drawn mostly as a copy. Its pixels fall in
// three kinds: opaque ones (under an opaque fill or copy of the group), which do not depend on
// what lies under the group and are copied from the texture; mixed ones (under the group's
// blended calls only: antialiased corners, translucent parts), drawn again from the group's calls
// over what lies under them; and the rest, where the group draws nothing. So every output pixel is
// the one the calls would draw. Only a group whose content was also in the frame before gets a
// layer: one that changes every frame would pay for it and never use it. Main thread only.
class LayerCache {
 public:
  struct Layer {
    // In the output's pixel format, copied without blending; none when nothing is opaque.
    SDL_Texture* texture = nullptr;
    // The group's pixels that the texture holds.
    SDL_Rect area{};
    // Group pixels: copied, and drawn again from the calls. No two rects overlap.
    std::vector<SDL_Rect> opaque;
    std::vector<SDL_Rect> mixed;
  };
  // The opaque and mixed parts of the group's pixels.
  using Plan = std::function<void(std::vector<SDL_Rect>& opaque, std::vector<SDL_Rect>& mixed)>;
  // Draws the group's calls moved by `offset`, clipped to `within`, on the renderer's target.
  using DrawCalls = std::function<void(SDL_Point offset, const SDL_Rect& within)>;

  LayerCache() = default;
  LayerCache(const LayerCache&) = delete;
  LayerCache& operator=(const LayerCache&) = delete;
  ~LayerCache();

  // This frame has a group of this content; `stale` when a picture in it changed in place.
  void note(uint64_t content, bool stale);
  // The layer of the content (noted this frame), made now when it was in the last frame too;
  // nullptr while it is not worth one, or SDL could not make it.
  const Layer* layer(SDL_Renderer* renderer, uint64_t content, const Plan& plan, const DrawCalls& draw);
  // The layer of the content (noted this frame) would be made by `layer` now.
  bool due(uint64_t content) const;
  // Drops the layers of content this frame did not have.
  void endFrame();

 private:
  struct Entry {
    Layer layer;
    bool made = false;
    // Made, and SDL could make it.
    bool usable = false;
    bool used = false;
    // Frames in a row before this one that had the content.
    int frames = 0;
  };
  static bool make(SDL_Renderer* renderer, const Plan& plan, const DrawCalls& draw, Layer& layer);

  std::unordered_map<uint64_t, Entry> entries_;
};

}  // namespace peelora
