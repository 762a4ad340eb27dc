#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "engine/Color.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace peelora {

// Discs on clear, one texture per radius in output pixels and colour, from which the renderer cuts
// the four corners of a rounded rect. The colour is in the pixels, not a tint: the software
// renderer blends tinted textures several times slower. The edge fades to clear over one pixel
// centred on the radius, so curves look smooth without multisampling. A disc not used during a
// frame is dropped at the frame's end.
class CornerTextureCache {
 public:
  explicit CornerTextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  CornerTextureCache(const CornerTextureCache&) = delete;
  CornerTextureCache& operator=(const CornerTextureCache&) = delete;
  ~CornerTextureCache();

  struct Disc {
    SDL_Texture* texture = nullptr;
    uint64_t id = 0;
  };
  // A (2 radius) x (2 radius) texture; nullptr when radius < 1 or the upload failed.
  Disc disc(int radius, Color color);
  void endFrame();

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    uint64_t id = 0;
    bool used = false;
  };

  SDL_Renderer* renderer_;
  std::map<std::pair<int, uint32_t>, Entry> entries_;
};

}  // namespace peelora
