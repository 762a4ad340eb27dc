/*
 * Fills an output window with part of an image as it would look after bilinear resizing, without
 * building the whole resized image. Each output column and row is first turned into two source
 * positions and a weight; the pixel loop then blends four source pixels using those tables alone.
 * Pixels are four bytes each, in rows without padding. Large windows are shared among threads that
 * read the same tables and write separate rows.
 */
#include "rounds/BilinearWindow.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

namespace peelora {

namespace {

// Weights count in 256ths, so a pair adds up to 256 and a shift by 8 divides the blend back to a
// byte.
constexpr uint32_t ONE = 256;
constexpr uint32_t EVEN = 0x00FF00FFu;
// Half of 256 in each lane, making the final shift round to nearest. The largest sum, 255 * 256 +
// 128 = 65408, still fits in 16 bits, so no lane spills into its neighbour.
constexpr uint32_t HALF = 0x00800080u;
constexpr int32_t PIXELS_PER_THREAD = 100000;
constexpr int MAX_THREADS = 4;

// Copying through memcpy keeps the read valid at any alignment.
uint32_t load(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

struct Job {
  const BilinearWindow::Source* source;
  const std::vector<BilinearWindow::Tap>* columns;
  const std::vector<BilinearWindow::Tap>* rows;
  uint8_t* out;
  int32_t outWidth;
  bool plainColumns;  // the width is kept: a row with no vertical blend is a straight copy
  int32_t windowX;
};

void resampleRows(const Job& job, int32_t firstRow, int32_t endRow) {
  const size_t sourceRowBytes = static_cast<size_t>(job.source->width) * 4;
  const size_t outRowBytes = static_cast<size_t>(job.outWidth) * 4;
  for (int32_t y = firstRow; y < endRow; ++y) {
    const BilinearWindow::Tap& row = (*job.rows)[static_cast<size_t>(y)];
    const uint8_t* upper = job.source->pixels + row.first * sourceRowBytes;
    const uint8_t* lower = job.source->pixels + row.second * sourceRowBytes;
    uint8_t* target = job.out + static_cast<size_t>(y) * outRowBytes;
    // With unchanged width every column weight is 0 too, so blending would give these same bytes.
    if (job.plainColumns && row.weight == 0) {
      std::memcpy(target, upper + static_cast<size_t>(job.windowX) * 4, outRowBytes);
      continue;
    }
    const uint32_t wy = row.weight;
    const uint32_t wy0 = ONE - wy;
    for (int32_t x = 0; x < job.outWidth; ++x) {
      const BilinearWindow::Tap& column = (*job.columns)[static_cast<size_t>(x)];
      // Two channels at a time in 16-bit lanes of a 32-bit word (red+blue, green+alpha).
      const uint32_t a = load(upper + column.first * 4);
      const uint32_t b = load(upper + column.second * 4);
      const uint32_t c = load(lower + column.first * 4);
      const uint32_t d = load(lower + column.second * 4);
      const uint32_t wx = column.weight;
      const uint32_t wx0 = ONE - wx;
      // Across the row the fraction is dropped; only the vertical blend below rounds.
      const uint32_t topEven = ((a & EVEN) * wx0 + (b & EVEN) * wx) >> 8 & EVEN;
      const uint32_t topOdd = (((a >> 8) & EVEN) * wx0 + ((b >> 8) & EVEN) * wx) >> 8 & EVEN;
      const uint32_t bottomEven = ((c & EVEN) * wx0 + (d & EVEN) * wx) >> 8 & EVEN;
      const uint32_t bottomOdd = (((c >> 8) & EVEN) * wx0 + ((d >> 8) & EVEN) * wx) >> 8 & EVEN;
      const uint32_t even = ((topEven * wy0 + bottomEven * wy + HALF) >> 8) & EVEN;
      const uint32_t odd = ((topOdd * wy0 + bottomOdd * wy + HALF) >> 8) & EVEN;
      store(target + static_cast<size_t>(x) * 4, even | (odd << 8));
    }
  }
}

}  // namespace

BilinearWindow::Tap BilinearWindow::tapFor(int32_t index, int32_t sourceLength, int32_t resizedLength) {
  const double ratio = static_cast<double>(sourceLength) / resizedLength;
  // Pixel centres are aligned: shrinking 4 to 2, index 0 gives 0.5 * 2 - 0.5 = 0.5, so pixels 0
  // and 1 at weight 128. Enlarging 2 to 4, index 0 gives -0.25, which the clamp turns into pixel 0
  // alone.
  const double s = std::clamp((index + 0.5) * ratio - 0.5, 0.0, static_cast<double>(sourceLength - 1));
  const int32_t first = static_cast<int32_t>(std::floor(s));
  const int32_t second = std::min(first + 1, sourceLength - 1);
  return Tap{static_cast<uint32_t>(first), static_cast<uint32_t>(second),
             static_cast<uint32_t>(std::lround((s - first) * ONE))};
}

void BilinearWindow::resample(const Source& source, int32_t resizedWidth, int32_t resizedHeight, int32_t windowX,
                              int32_t windowY, uint8_t* out, int32_t outWidth, int32_t outHeight) {
  if (outWidth <= 0 || outHeight <= 0) return;
  if (source.width <= 0 || source.height <= 0 || source.pixels == nullptr || resizedWidth <= 0 ||
      resizedHeight <= 0) {
    std::memset(out, 0, static_cast<size_t>(outWidth) * outHeight * 4);
    return;
  }
  std::vector<Tap> columns(static_cast<size_t>(outWidth));
  for (int32_t x = 0; x < outWidth; ++x) {
    // Window positions outside the resized image repeat its edge pixel.
    columns[static_cast<size_t>(x)] = tapFor(std::clamp(windowX + x, 0, resizedWidth - 1), source.width, resizedWidth);
  }
  std::vector<Tap> rows(static_cast<size_t>(outHeight));
  for (int32_t y = 0; y < outHeight; ++y) {
    rows[static_cast<size_t>(y)] = tapFor(std::clamp(windowY + y, 0, resizedHeight - 1), source.height, resizedHeight);
  }
  // The window must also lie inside the image, since a straight copy cannot repeat edge pixels.
  const bool plainColumns = resizedWidth == source.width && windowX >= 0 && windowX + outWidth <= source.width;
  const Job job{&source, &columns, &rows, out, outWidth, plainColumns, windowX};
  // Large windows are split into bands of rows, one thread each, as the engine's rescaler does;
  // the call returns when all are done.
  const bool onlyCopies =
      plainColumns && std::all_of(rows.begin(), rows.end(), [](const Tap& row) { return row.weight == 0; });
  const int bands = !onlyCopies && outWidth * outHeight >= PIXELS_PER_THREAD * 2
                        ? std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MAX_THREADS)
                        : 1;
  std::vector<std::thread> workers;
  for (int band = 1; band < bands; ++band) {
    // Neighbouring bands share their boundary formula, so no row is skipped or done twice: 10 rows
    // in 4 bands split at 2, 5 and 7.
    workers.emplace_back(resampleRows, std::cref(job), outHeight * band / bands, outHeight * (band + 1) / bands);
  }
  resampleRows(job, 0, outHeight / bands);
  // The workers use the job and tables on this stack frame, so they must finish before it returns.
  for (auto& worker : workers) worker.join();
}

}  // namespace peelora
