#include "rounds/ScratchCoverModel.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace peelora {

ScratchCoverModel::ScratchCoverModel(int32_t width, int32_t height, float brushRadius, float softEdge)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      brushRadius_(std::max(brushRadius, 0.5f)),
      innerRadius_(std::clamp(brushRadius_ - softEdge, 0.0f, brushRadius_)),
      mask_(static_cast<size_t>(width_) * height_, 255) {
  // Smoothstep over the rim, so the brush's edge is soft rather than a jagged ring.
  const float rim = brushRadius_ - innerRadius_;
  fade_.resize(static_cast<size_t>(brushRadius_ * brushRadius_ * FADE_STEPS) + 1);
  for (size_t i = 0; i < fade_.size(); ++i) {
    const float d = std::sqrt(static_cast<float>(i) / FADE_STEPS);
    float f = rim > 0.0f ? std::clamp((d - innerRadius_) / rim, 0.0f, 1.0f) : 0.0f;
    f = f * f * (3.0f - 2.0f * f);
    fade_[i] = static_cast<uint8_t>(std::min(f * 255.0f, 254.0f));
  }
  fade_.push_back(255);
}

void ScratchCoverModel::beginStroke(float x, float y) {
  stroking_ = true;
  lastX_ = x;
  lastY_ = y;
  sweep(x, y, x, y);
}

void ScratchCoverModel::moveStroke(float x, float y) {
  if (!stroking_) {
    beginStroke(x, y);
    return;
  }
  sweep(lastX_, lastY_, x, y);
  lastX_ = x;
  lastY_ = y;
}

float ScratchCoverModel::erasedFraction() const {
  return static_cast<float>(static_cast<double>(erased_) / (static_cast<double>(width_) * height_));
}

ScratchCoverModel::Rect ScratchCoverModel::takeDirty() {
  Rect r = dirty_;
  dirty_ = Rect{};
  return r;
}

// A sweep's segment from a to b and what every row's span and brush take from it, worked out once.
struct SweptSegment {
  float ax, ay, bx, by, dx, dy;
  // For the spans: the length and the unit direction, when the segment is longer than a point.
  float length, ux, uy;
  // For the brush: 1 / length squared (0 for a point) and the unit normal.
  float perLengthSquared, nx, ny;

  SweptSegment(float ax, float ay, float bx, float by)
      : ax(ax), ay(ay), bx(bx), by(by), dx(bx - ax), dy(by - ay), length(std::sqrt(dx * dx + dy * dy)) {
    ux = length > 1e-4f ? dx / length : 0.0f;
    uy = length > 1e-4f ? dy / length : 0.0f;
    const float lengthSquared = dx * dx + dy * dy;
    perLengthSquared = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
    const float perLength = std::sqrt(perLengthSquared);
    nx = -dy * perLength;
    ny = dx * perLength;
  }
};

void ScratchCoverModel::sweep(float ax, float ay, float bx, float by) {
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
  // Pointer positions are screen-sized; anything wilder is pinned so the float math stays finite.
  constexpr float LIMIT = 1e5f;
  ax = std::clamp(ax, -LIMIT, LIMIT);
  ay = std::clamp(ay, -LIMIT, LIMIT);
  bx = std::clamp(bx, -LIMIT, LIMIT);
  by = std::clamp(by, -LIMIT, LIMIT);
  const float r = brushRadius_;
  // Clamped as floats first: a position far off the card must not overflow the conversion.
  const float h = static_cast<float>(height_);
  const int32_t yTop = static_cast<int32_t>(std::clamp(std::floor(std::min(ay, by) - r), 0.0f, h));
  const int32_t yBottom = static_cast<int32_t>(std::clamp(std::ceil(std::max(ay, by) + r), -1.0f, h - 1));
  const SweptSegment segment(ax, ay, bx, by);
  for (int32_t y = yTop; y <= yBottom; ++y) sweepRow(y, segment);
}

namespace {

// The pixels of row `py` (a pixel centre) within `radius` of the segment from a to b: a capsule,
// which is convex, so the row meets it in one span, the hull of the two end discs' spans and the
// band's span. False when the row misses it.
bool capsuleSpan(float py, float radius, const SweptSegment& s, int32_t width, int32_t& first, int32_t& last) {
  float lo = INFINITY;
  float hi = -INFINITY;
  auto disc = [&](float cx, float cy) {
    const float d = py - cy;
    if (std::fabs(d) > radius) return;
    const float half = std::sqrt(radius * radius - d * d);
    lo = std::min(lo, cx - half);
    hi = std::max(hi, cx + half);
  };
  disc(s.ax, s.ay);
  disc(s.bx, s.by);
  if (s.length > 1e-4f) {
    // The band: 0 <= (p - a).u <= length and |(p - a).n| <= radius, each linear in x along the row.
    const float ax = s.ax, ay = s.ay, ux = s.ux, uy = s.uy, length = s.length;
    const float nx = -uy, ny = ux;
    float bandLo = -INFINITY, bandHi = INFINITY;
    auto within = [&](float coefX, float constant, float minV, float maxV) {
      // minV <= coefX * (x - ax) + constant <= maxV
      if (std::fabs(coefX) < 1e-6f) {
        if (constant < minV || constant > maxV) bandHi = -INFINITY;
        return;
      }
      float a = (minV - constant) / coefX + ax;
      float b = (maxV - constant) / coefX + ax;
      if (a > b) std::swap(a, b);
      bandLo = std::max(bandLo, a);
      bandHi = std::min(bandHi, b);
    };
    within(ux, (py - ay) * uy, 0.0f, length);
    within(nx, (py - ay) * ny, -radius, radius);
    if (bandLo <= bandHi) {
      lo = std::min(lo, bandLo);
      hi = std::max(hi, bandHi);
    }
  }
  if (lo > hi) return false;
  const float w = static_cast<float>(width);
  first = static_cast<int32_t>(std::clamp(std::ceil(lo - 0.5f), 0.0f, w));
  last = static_cast<int32_t>(std::clamp(std::floor(hi - 0.5f), -1.0f, w - 1));
  return first <= last;
}

// Erases the bytes and returns how many of them were still covered (at least ERASED_BELOW, 128:
// the top bit set).
int64_t erase(uint8_t* bytes, size_t count) {
  static_assert(ScratchCoverModel::ERASED_BELOW == 128);
  int64_t result = 0;
  size_t i = 0;
#if defined(__SSE2__)
  __m128i sums = _mm_setzero_si128();
  for (; i + 16 <= count; i += 16) {
    __m128i* at = reinterpret_cast<__m128i*>(bytes + i);
    const __m128i topBits = _mm_srli_epi16(_mm_and_si128(_mm_loadu_si128(at), _mm_set1_epi8(-128)), 7);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(topBits, _mm_setzero_si128()));
    _mm_storeu_si128(at, _mm_setzero_si128());
  }
  result += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
#endif
  const size_t cleared = i;
  for (; i + 8 <= count; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, 8);
    // The top bits moved down to one a byte, then summed into the top byte.
    result += static_cast<int64_t>((((word & 0x8080808080808080ull) >> 7) * 0x0101010101010101ull) >> 56);
  }
  for (; i < count; ++i) result += bytes[i] >> 7;
  std::memset(bytes + cleared, 0, count - cleared);
  return result;
}

// The brush along one row of pixel centres `py`: the swept segment, the brush's squared radius,
// and the coverage table by squared distance whose last entry, `outside`, is for pixels beyond the
// radius.
struct RowBrush {
  const SweptSegment& segment;
  float py, r2, fadeSteps;
  const uint8_t* fadeBySquare;
  size_t outside;

  // The brush's coverage at pixels [start, start + count) of the row. A pixel's distance is to the
  // segment's line where its position on the segment (t) is between the ends, and to the nearer
  // end's centre beyond them. t is monotonic along the row (each of its steps rounds
  // monotonically), so the row falls into at most three runs, found by bisection, and each run
  // works out one kind of distance, in the same single-precision steps as a pixel-by-pixel test.
  void targets(int32_t start, int32_t count, uint8_t* target) const {
    int32_t i = 0;
    while (i < count) {
      const Part part = partAt(start + i);
      // Mostly the last pixel is in the same part, and the run is all of the rest.
      int32_t end = count;
      if (partAt(start + count - 1) != part) {
        end = i + 1;
        int32_t other = count - 1;
        while (end < other) {
          const int32_t middle = end + (other - end) / 2;
          if (partAt(start + middle) == part) {
            end = middle + 1;
          } else {
            other = middle;
          }
        }
      }
      if (part == Part::BAND) {
        band(start + i, end - i, target + i);
      } else if (part == Part::BEFORE_A) {
        disc(segment.ax, segment.ay, start + i, end - i, target + i);
      } else {
        disc(segment.bx, segment.by, start + i, end - i, target + i);
      }
      i = end;
    }
  }

 private:
  enum class Part { BEFORE_A, BAND, BEYOND_B };

  static float centre(int32_t x) { return static_cast<float>(x) + 0.5f; }

  Part partAt(int32_t x) const {
    const float t = ((centre(x) - segment.ax) * segment.dx + (py - segment.ay) * segment.dy) * segment.perLengthSquared;
    return t <= 0.0f ? Part::BEFORE_A : t >= 1.0f ? Part::BEYOND_B : Part::BAND;
  }

  uint8_t coverage(float d2) const {
    // Within the radius the step is at most the table's last entry before `outside`; pinned to
    // the radius first (a NaN too), so the conversion cannot overflow.
    const size_t step = static_cast<size_t>(std::min(r2, d2) * fadeSteps);
    return fadeBySquare[d2 < r2 ? step : outside];
  }

  // Pixels nearest the end at (cx, cy).
  void disc(float cx, float cy, int32_t x, int32_t count, uint8_t* target) const {
    const float ey = py - cy;
    const float ey2 = ey * ey;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 vcx = _mm_set1_ps(cx), vey2 = _mm_set1_ps(ey2);
    for (; count >= 4 && i < count; i += 4) {
      const int32_t at = lastFourFrom(i, count);
      const __m128 ex = _mm_sub_ps(centres(x + at), vcx);
      fourCoverages(_mm_add_ps(_mm_mul_ps(ex, ex), vey2), target + at);
    }
#endif
    for (; i < count; ++i) {
      const float ex = centre(x + i) - cx;
      target[i] = coverage(ex * ex + ey2);
    }
  }

  // Pixels nearest the segment's line, whose distance is linear along the row; constant for a
  // segment along the row (n.x is zero), one value for the whole run.
  void band(int32_t x, int32_t count, uint8_t* target) const {
    const float across = (py - segment.ay) * segment.ny;
    if (segment.nx == 0.0f) {
      std::memset(target, coverage(across * across), static_cast<size_t>(count));
      return;
    }
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 vax = _mm_set1_ps(segment.ax), vnx = _mm_set1_ps(segment.nx), vacross = _mm_set1_ps(across);
    for (; count >= 4 && i < count; i += 4) {
      const int32_t at = lastFourFrom(i, count);
      const __m128 e = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(centres(x + at), vax), vnx), vacross);
      fourCoverages(_mm_mul_ps(e, e), target + at);
    }
#endif
    for (; i < count; ++i) {
      const float e = (centre(x + i) - segment.ax) * segment.nx + across;
      target[i] = coverage(e * e);
    }
  }

#if defined(__SSE2__)
  // Where a run is not a multiple of four, its last four overlap the four before: they are worked
  // out again, to the same bytes, rather than one at a time.
  static int32_t lastFourFrom(int32_t i, int32_t count) { return std::min(i, count - 4); }

  static __m128 centres(int32_t x) {
    return _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3))), _mm_set1_ps(0.5f));
  }

  // `coverage` of four squared distances.
  void fourCoverages(__m128 d2, uint8_t* target) const {
    // A local: the stores to `target` could alias the member.
    const uint8_t* const table = fadeBySquare;
    const __m128 vr2 = _mm_set1_ps(r2);
    // _mm_min_ps gives its second operand for a NaN, as std::min(r2, d2) does.
    const __m128i step = _mm_cvttps_epi32(_mm_mul_ps(_mm_min_ps(d2, vr2), _mm_set1_ps(fadeSteps)));
    const __m128i inside = _mm_castps_si128(_mm_cmplt_ps(d2, vr2));
    const __m128i index =
        _mm_or_si128(_mm_and_si128(inside, step), _mm_andnot_si128(inside, _mm_set1_epi32(static_cast<int32_t>(outside))));
    target[0] = table[_mm_cvtsi128_si32(index)];
    target[1] = table[_mm_cvtsi128_si32(_mm_srli_si128(index, 4))];
    target[2] = table[_mm_cvtsi128_si32(_mm_srli_si128(index, 8))];
    target[3] = table[_mm_cvtsi128_si32(_mm_srli_si128(index, 12))];
  }
#endif
};

// Lowers each byte of `row` to `target`'s where that is less, and returns how many crossed below
// ERASED_BELOW (the top bit cleared where it was set).
int64_t lower(uint8_t* row, const uint8_t* target, int32_t count) {
  int64_t crossed = 0;
  int32_t i = 0;
#if defined(__SSE2__)
  __m128i sums = _mm_setzero_si128();
  // Where the count is not a multiple of sixteen, the last sixteen overlap the ones before: those
  // are lowered already, so lowering them again changes and counts nothing.
  for (; count >= 16 && i < count; i += 16) {
    const int32_t at = std::min(i, count - 16);
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
    const __m128i lowered = _mm_min_epu8(old, _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + at)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + at), lowered);
    // The top bits that went, moved down to a 1 in their byte, summed.
    const __m128i went = _mm_srli_epi16(_mm_and_si128(_mm_andnot_si128(lowered, old), _mm_set1_epi8(-128)), 7);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(went, _mm_setzero_si128()));
  }
  crossed += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
#endif
  for (; i < count; ++i) {
    const uint8_t old = row[i];
    const uint8_t lowered = std::min(old, target[i]);
    row[i] = lowered;
    crossed += (old & ~lowered) >> 7;
  }
  return crossed;
}

}  // namespace

// Only the brush's rim needs the distance to the segment: inside the inner radius every pixel is
// erased whole, which is a plain run of the row.
void ScratchCoverModel::sweepRow(int32_t y, const SweptSegment& segment) {
  const float py = static_cast<float>(y) + 0.5f;
  int32_t x0 = 0, x1 = 0;
  if (!capsuleSpan(py, brushRadius_, segment, width_, x0, x1)) return;
  int32_t inner0 = x1 + 1, inner1 = x1;
  if (innerRadius_ > 0 && capsuleSpan(py, innerRadius_, segment, width_, inner0, inner1)) {
    inner0 = std::max(inner0, x0);
    inner1 = std::min(inner1, x1);
  } else {
    inner0 = x1 + 1;
    inner1 = x1;
  }

  const RowBrush brush{segment, py, brushRadius_ * brushRadius_, FADE_STEPS, fade_.data(), fade_.size() - 1};
  uint8_t* row = &mask_[static_cast<size_t>(y) * width_];
  // The brush's coverage over a piece of the row, then the row lowered to it.
  auto fade = [&](int32_t from, int32_t to) {
    if (to < from) return int64_t{0};
    int64_t erased = 0;
    uint8_t target[FADE_CHUNK];
    if (to - from + 1 < LOWERED_TOGETHER && width_ >= LOWERED_TOGETHER) {
      // A short run (the rim where a slanted stroke crosses the row) is lowered as part of a
      // piece of the row as long as the lowering's step, the rest of it lowered to 255: unchanged.
      const int32_t at = std::min(from, width_ - LOWERED_TOGETHER);
      std::memset(target, 255, LOWERED_TOGETHER);
      brush.targets(from, to - from + 1, target + (from - at));
      return lower(row + at, target, LOWERED_TOGETHER);
    }
    for (int32_t start = from; start <= to; start += FADE_CHUNK) {
      const int32_t count = std::min(FADE_CHUNK, to - start + 1);
      brush.targets(start, count, target);
      erased += lower(row + start, target, count);
    }
    return erased;
  };
  if (inner0 > inner1) {
    erased_ += fade(x0, x1);
  } else {
    erased_ += fade(x0, inner0 - 1);
    erased_ += erase(row + inner0, static_cast<size_t>(inner1 - inner0 + 1));
    erased_ += fade(inner1 + 1, x1);
  }
  touch(x0, x1 + 1, y);
}

void ScratchCoverModel::touch(int32_t x0, int32_t x1, int32_t y) {
  if (dirty_.empty()) {
    dirty_ = Rect{x0, y, x1, y + 1};
    return;
  }
  dirty_.x0 = std::min(dirty_.x0, x0);
  dirty_.y0 = std::min(dirty_.y0, y);
  dirty_.x1 = std::max(dirty_.x1, x1);
  dirty_.y1 = std::max(dirty_.y1, y + 1);
}

}  // namespace peelora
