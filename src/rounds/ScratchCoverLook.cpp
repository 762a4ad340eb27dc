#include "rounds/ScratchCoverLook.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace peelora {

namespace {

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

// A cheap hash, so the grain is the same on every card and needs no random state.
float grain(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xff) / 255.0f - 0.5f;
}

}  // namespace

void ScratchCoverLook::paintFoil(Image& foil) {
  const int w = foil.width();
  const int h = foil.height();
  constexpr float TILE = 46.0f;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = foil.data() + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(std::max(w, 1));
      const float v = static_cast<float>(y) / static_cast<float>(std::max(h, 1));
      // Diagonal silver gradient with a bright sheen band across it.
      float light = 168.0f + 40.0f * (1.0f - (u + v) * 0.5f);
      const float band = (u - v) * 3.0f + 0.4f;
      light += 55.0f * std::exp(-band * band * 6.0f);
      // Brushed streaks along the diagonal and a fine grain.
      light += 7.0f * std::sin((static_cast<float>(x) + static_cast<float>(y)) * 0.9f) + 10.0f * grain(x, y);
      // Embossed diamonds: lit on their upper-left faces, shaded on the lower-right.
      const float cx = std::fmod(static_cast<float>(x) + (static_cast<int>(y / TILE) % 2) * TILE * 0.5f, TILE) - TILE / 2;
      const float cy = std::fmod(static_cast<float>(y), TILE) - TILE / 2;
      const float diamond = std::fabs(cx) + std::fabs(cy);
      if (diamond < 12.0f) light += (cx + cy < 0 ? 22.0f : -18.0f);
      else if (diamond < 14.0f) light -= 14.0f;
      row[x * 4 + 0] = toByte(light * 0.97f);
      row[x * 4 + 1] = toByte(light * 0.985f);
      row[x * 4 + 2] = toByte(light * 1.04f);
      row[x * 4 + 3] = 255;
    }
  }
  foil.markChanged();
}

void ScratchCoverLook::compose(const Image& foil, const ScratchCoverModel& model, const ScratchCoverModel::Rect& area,
                               Image& cover) {
  const int w = std::min({foil.width(), cover.width(), model.width()});
  const int h = std::min({foil.height(), cover.height(), model.height()});
  const int x0 = std::max(area.x0, 0), x1 = std::min(area.x1, w);
  const int y0 = std::max(area.y0, 0), y1 = std::min(area.y1, h);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* source = foil.data() + (static_cast<size_t>(y) * foil.width() + x0) * 4;
    uint8_t* target = cover.data() + (static_cast<size_t>(y) * cover.width() + x0) * 4;
    const uint8_t* mask = model.mask().data() + static_cast<size_t>(y) * model.width() + x0;
    for (int x = 0; x < x1 - x0; ++x) {
      const uint8_t coverage = mask[x];
      // A thin darker lip where the foil is partly scraped reads as the torn edge of the coating.
      const float lip = coverage > 20 && coverage < 235 ? 0.82f : 1.0f;
      target[x * 4 + 0] = static_cast<uint8_t>(source[x * 4 + 0] * lip);
      target[x * 4 + 1] = static_cast<uint8_t>(source[x * 4 + 1] * lip);
      target[x * 4 + 2] = static_cast<uint8_t>(source[x * 4 + 2] * lip);
      target[x * 4 + 3] = static_cast<uint8_t>(source[x * 4 + 3] * coverage / 255);
    }
  }
}

}  // namespace peelora
