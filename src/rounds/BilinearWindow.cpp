#include "rounds/BilinearWindow.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace peelora {

BilinearWindow::Tap BilinearWindow::tapFor(int32_t index, int32_t sourceLength, int32_t resizedLength) {
  if (sourceLength == resizedLength) return Tap{index, index, 0.0f};
  const float scale = static_cast<float>(sourceLength) / static_cast<float>(resizedLength);
  float position = (static_cast<float>(index) + 0.5f) * scale - 0.5f;
  position = std::clamp(position, 0.0f, static_cast<float>(sourceLength - 1));
  const int32_t first = std::min(static_cast<int32_t>(position), sourceLength - 1);
  const int32_t second = std::min(first + 1, sourceLength - 1);
  return Tap{first, second, position - static_cast<float>(first)};
}

void BilinearWindow::resample(const Source& source, int32_t resizedWidth, int32_t resizedHeight, int32_t windowX,
                              int32_t windowY, uint8_t* out, int32_t outWidth, int32_t outHeight) {
  const size_t outRowBytes = static_cast<size_t>(outWidth) * 4;
  if (source.width <= 0 || source.height <= 0 || source.pixels == nullptr) {
    std::memset(out, 0, outRowBytes * outHeight);
    return;
  }
  const size_t sourceRowBytes = static_cast<size_t>(source.width) * 4;
  std::vector<Tap> columns(outWidth);
  bool columnsCopy = resizedWidth == source.width;
  for (int32_t x = 0; x < outWidth; ++x) {
    columns[x] = tapFor(std::clamp(windowX + x, 0, resizedWidth - 1), source.width, resizedWidth);
  }
  for (int32_t y = 0; y < outHeight; ++y) {
    const Tap row = tapFor(std::clamp(windowY + y, 0, resizedHeight - 1), source.height, resizedHeight);
    const uint8_t* top = source.pixels + row.first * sourceRowBytes;
    const uint8_t* bottom = source.pixels + row.second * sourceRowBytes;
    uint8_t* target = out + y * outRowBytes;
    if (columnsCopy && row.weight == 0.0f && windowX >= 0 && windowX + outWidth <= source.width) {
      std::memcpy(target, top + static_cast<size_t>(windowX) * 4, outRowBytes);
      continue;
    }
    const float wy = row.weight;
    for (int32_t x = 0; x < outWidth; ++x) {
      const Tap& column = columns[x];
      const uint8_t* p00 = top + column.first * 4;
      const uint8_t* p10 = top + column.second * 4;
      const uint8_t* p01 = bottom + column.first * 4;
      const uint8_t* p11 = bottom + column.second * 4;
      const float wx = column.weight;
      for (int c = 0; c < 4; ++c) {
        const float upper = p00[c] + (p10[c] - p00[c]) * wx;
        const float lower = p01[c] + (p11[c] - p01[c]) * wx;
        target[x * 4 + c] = static_cast<uint8_t>(upper + (lower - upper) * wy + 0.5f);
      }
    }
  }
}

}  // namespace peelora
