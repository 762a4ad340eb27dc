#include "engine/ImageScaler.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace peelora {

namespace {

// Weights in 1/256ths: the product of two stays within 16 bits a channel before the final shift.
constexpr uint32_t ONE = 256;

struct Tap {
  uint32_t first;   // index of the left (upper) source pixel
  uint32_t second;  // index of the right (lower) one
  uint32_t weight;  // of `second`, 0..256
};

std::vector<Tap> taps(int sourceSize, int targetSize) {
  std::vector<Tap> result(static_cast<size_t>(targetSize));
  const double ratio = static_cast<double>(sourceSize) / targetSize;
  for (int i = 0; i < targetSize; ++i) {
    const double s = std::clamp((i + 0.5) * ratio - 0.5, 0.0, static_cast<double>(sourceSize - 1));
    const int first = static_cast<int>(std::floor(s));
    const int second = std::min(first + 1, sourceSize - 1);
    const auto weight = static_cast<uint32_t>(std::lround((s - first) * ONE));
    result[static_cast<size_t>(i)] = Tap{static_cast<uint32_t>(first), static_cast<uint32_t>(second), weight};
  }
  return result;
}

}  // namespace

std::shared_ptr<Image> ImageScaler::bilinear(const Image& source, int width, int height) {
  if (width < 1 || height < 1) {
    throw std::invalid_argument("Rescale target must be at least 1 x 1");
  }
  auto target = std::make_shared<Image>(width, height);
  bilinearInto(source, *target);
  return target;
}

void ImageScaler::bilinearInto(const Image& source, Image& target) {
  const int tw = target.width();
  const int th = target.height();
  if (tw == 0 || th == 0) {
    return;
  }
  if (source.width() == 0 || source.height() == 0) {
    target.fill(Color::clear());
    target.markChanged();
    return;
  }
  const std::vector<Tap> columns = taps(source.width(), tw);
  const std::vector<Tap> rows = taps(source.height(), th);
  const size_t stride = static_cast<size_t>(source.width()) * 4;
  const uint8_t* src = source.data();
  uint8_t* out = target.data();
  for (int y = 0; y < th; ++y) {
    const Tap& row = rows[static_cast<size_t>(y)];
    const uint8_t* upper = src + row.first * stride;
    const uint8_t* lower = src + row.second * stride;
    const uint32_t wy = row.weight;
    const uint32_t wy0 = ONE - wy;
    for (int x = 0; x < tw; ++x) {
      const Tap& col = columns[static_cast<size_t>(x)];
      const uint8_t* a = upper + col.first * 4;
      const uint8_t* b = upper + col.second * 4;
      const uint8_t* c = lower + col.first * 4;
      const uint8_t* d = lower + col.second * 4;
      const uint32_t wx = col.weight;
      const uint32_t wx0 = ONE - wx;
      for (int k = 0; k < 4; ++k) {
        const uint32_t top = a[k] * wx0 + b[k] * wx;
        const uint32_t bottom = c[k] * wx0 + d[k] * wx;
        *out++ = static_cast<uint8_t>((top * wy0 + bottom * wy + ONE * ONE / 2) >> 16);
      }
    }
  }
  target.markChanged();
}

}  // namespace peelora
