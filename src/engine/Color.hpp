#pragma once

#include <algorithm>
#include <cstdint>

namespace peelora {

// One RGBA8 pixel or tint. Scenes often give colours as four floats 0..1 (alpha) or 0..255 (channels);
// fromFloats takes 0..1 for all four.
struct Color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;

  static constexpr Color fromFloats(float r, float g, float b, float a = 1.0f) {
    return Color{toByte(r), toByte(g), toByte(b), toByte(a)};
  }
  static constexpr Color white() { return Color{255, 255, 255, 255}; }
  static constexpr Color black() { return Color{0, 0, 0, 255}; }
  static constexpr Color clear() { return Color{0, 0, 0, 0}; }

  friend constexpr bool operator==(const Color&, const Color&) = default;

 private:
  static constexpr uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  }
};

}  // namespace peelora
