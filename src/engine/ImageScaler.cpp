/*
 * Resizes images bilinearly with integer arithmetic, either whole or just a window of the resized
 * picture. The source positions and weights are worked out once per column and once per row, then
 * scaleRows() blends four source pixels for each target pixel. The entry points all end in
 * bilinearWindow(), which checks the window, splits large targets among threads and marks the
 * target changed.
 */
#include "engine/ImageScaler.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>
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

// A target is split from twice this many pixels: 500 x 400 is split, 400 x 400 is not.
constexpr int PIXELS_PER_THREAD = 100000;
constexpr int MAX_THREADS = 4;
constexpr uint32_t EVEN = 0x00FF00FFu;
constexpr uint32_t HALF = 0x00800080u;

// memcpy reads the word without alignment or aliasing trouble. store() writes it back in the same
// byte order, so channels keep their places on any platform.
uint32_t load(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Taps of resized pixels start .. start + count - 1 along one axis.
std::vector<Tap> taps(int sourceSize, int targetSize, int start, int count) {
  std::vector<Tap> result(static_cast<size_t>(count));
  const double ratio = static_cast<double>(sourceSize) / targetSize;
  for (int i = start; i < start + count; ++i) {
    // Pixel centres are matched, hence the halves. Shrinking 4 to 2 gives ratio 2, so pixel 0
    // lands at 0.5: taps 0 and 1 with weight 128. Enlarging 2 to 4 puts pixel 0 at -0.25, which is
    // clamped to 0 so that no tap leaves the source.
    const double s = std::clamp((i + 0.5) * ratio - 0.5, 0.0, static_cast<double>(sourceSize - 1));
    const int first = static_cast<int>(std::floor(s));
    // On the last source pixel both taps are the same one, so nothing past the edge is read.
    const int second = std::min(first + 1, sourceSize - 1);
    const auto weight = static_cast<uint32_t>(std::lround((s - first) * ONE));
    result[static_cast<size_t>(i - start)] = Tap{static_cast<uint32_t>(first), static_cast<uint32_t>(second), weight};
  }
  return result;
}

// Writes only rows firstRow up to but not including endRow of the target, which lets bands run
// side by side without locks. Source and target must be different images, since source pixels are
// read while target rows are being written.
void scaleRows(const Image& source, Image& target, const std::vector<Tap>& columns, const std::vector<Tap>& rows,
               int firstRow, int endRow) {
  const size_t width = static_cast<size_t>(source.width());
  const int tw = target.width();
  const uint8_t* src = source.data();
  uint8_t* out = target.data() + static_cast<size_t>(firstRow) * static_cast<size_t>(tw) * 4;
  for (int y = firstRow; y < endRow; ++y) {
    const Tap& row = rows[static_cast<size_t>(y)];
    const uint8_t* upper = src + row.first * width * 4;
    const uint8_t* lower = src + row.second * width * 4;
    const uint32_t wy = row.weight;
    const uint32_t wy0 = ONE - wy;
    for (int x = 0; x < tw; ++x) {
      const Tap& col = columns[static_cast<size_t>(x)];
      // Two channels at a time in 16-bit lanes of a 32-bit word (red+blue, green+alpha).
      const uint32_t a = load(upper + col.first * 4);
      const uint32_t b = load(upper + col.second * 4);
      const uint32_t c = load(lower + col.first * 4);
      const uint32_t d = load(lower + col.second * 4);
      const uint32_t wx = col.weight;
      const uint32_t wx0 = ONE - wx;
      // The sum is shifted before it is masked. The two weights add up to 256, so a lane reaches
      // at most 255 * 256 = 65280 and cannot carry into its neighbour. Values 100 and 200 with
      // weight 64 give (19200 + 12800) >> 8 = 125.
      const uint32_t topEven = ((a & EVEN) * wx0 + (b & EVEN) * wx) >> 8 & EVEN;
      const uint32_t topOdd = (((a >> 8) & EVEN) * wx0 + ((b >> 8) & EVEN) * wx) >> 8 & EVEN;
      const uint32_t bottomEven = ((c & EVEN) * wx0 + (d & EVEN) * wx) >> 8 & EVEN;
      const uint32_t bottomOdd = (((c >> 8) & EVEN) * wx0 + ((d >> 8) & EVEN) * wx) >> 8 & EVEN;
      // HALF adds 128 to each lane so this last shift rounds, where the horizontal step truncated.
      // The maximum, 65408, still fits the lane.
      const uint32_t even = ((topEven * wy0 + bottomEven * wy + HALF) >> 8) & EVEN;
      const uint32_t odd = ((topOdd * wy0 + bottomOdd * wy + HALF) >> 8) & EVEN;
      store(out, even | (odd << 8));
      out += 4;
    }
  }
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
  bilinearWindow(source, target.width(), target.height(), 0, 0, target);
}

void ImageScaler::bilinearWindow(const Image& source, int resizedWidth, int resizedHeight, int windowX, int windowY,
                                 Image& target) {
  const int tw = target.width();
  const int th = target.height();
  // An empty target returns before the window is checked, and its version stays the same.
  if (tw == 0 || th == 0) {
    return;
  }
  // Widened to 64 bits so that a large window offset cannot overflow the sum and pass the check.
  if (windowX < 0 || windowY < 0 || resizedWidth < 1 || resizedHeight < 1 ||
      static_cast<int64_t>(windowX) + tw > resizedWidth || static_cast<int64_t>(windowY) + th > resizedHeight) {
    throw std::invalid_argument("Rescale window is outside the resized picture");
  }
  // An empty source has no pixel for a tap to point at, so the target is cleared instead.
  if (source.width() == 0 || source.height() == 0) {
    target.fill(Color::clear());
    target.markChanged();
    return;
  }
  // Taps are computed at the window's place in the full resized picture, so neighbouring windows
  // join without a seam.
  const std::vector<Tap> columns = taps(source.width(), resizedWidth, windowX, tw);
  const std::vector<Tap> rows = taps(source.height(), resizedHeight, windowY, th);
  // Big targets are split into bands of rows, one thread each; the call returns when all are done.
  const int bands = tw * th >= PIXELS_PER_THREAD * 2
                        ? std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MAX_THREADS)
                        : 1;
  // hardware_concurrency() may return 0 when the count is unknown; the clamp turns that into one
  // band.
  if (bands == 1) {
    scaleRows(source, target, columns, rows, 0, th);
  } else {
    std::vector<std::thread> workers;
    for (int band = 1; band < bands; ++band) {
      // Each band ends where the next begins, even when the division leaves a remainder: 10 rows
      // in 4 bands give 0-2, 2-5, 5-7 and 7-10, ends excluded.
      workers.emplace_back(scaleRows, std::cref(source), std::ref(target), std::cref(columns), std::cref(rows),
                           th * band / bands, th * (band + 1) / bands);
    }
    scaleRows(source, target, columns, rows, 0, th / bands);
    // The workers hold references to the local tap lists, so they must finish before this function
    // returns.
    for (auto& worker : workers) {
      worker.join();
    }
  }
  target.markChanged();
}

}  // namespace peelora
