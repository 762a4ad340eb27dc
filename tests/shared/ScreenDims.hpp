#pragma once

#include "engine/Letterbox.hpp"
#include "engine/RecordingRenderer.hpp"

namespace peelora::test {

// Translucent layers over the whole screen in the frame just drawn: each one darkens the scene
// under it once more.
inline int dimsOverTheScreen(const RecordingRenderer& renderer) {
  int dims = 0;
  for (const auto& c : renderer.commands()) {
    const bool wholeScreen = c.rect.x <= 0 && c.rect.y <= 0 && c.rect.right() >= Letterbox::DESIGN_WIDTH &&
                             c.rect.bottom() >= Letterbox::DESIGN_HEIGHT;
    if (wholeScreen && c.kind != RecordingRenderer::Kind::Text && c.color.a > 0 && c.color.a < 255) ++dims;
  }
  return dims;
}

}  // namespace peelora::test
