#pragma once

#include <SDL.h>

namespace peelora {

// End of frame for a texture cache whose entries hold `texture` and a `used` flag: frees the
// textures no draw asked for since the last call and clears the flag of the others.
template <class Map>
void dropUnusedTextures(Map& entries) {
  for (auto it = entries.begin(); it != entries.end();) {
    if (!it->second.used) {
      SDL_DestroyTexture(it->second.texture);
      it = entries.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace peelora
