#pragma once

#include <cstdint>

namespace peelora {

// A number for a texture's pixels, never given out twice in a process (a freed texture's address
// may come back for another one), so the renderer can tell a picture that stayed from a new one.
// Main thread only.
inline uint64_t newTextureId() {
  static uint64_t last = 0;
  return ++last;
}

}  // namespace peelora
