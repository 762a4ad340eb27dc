#include "rounds/ScratchCoverModel.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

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
  for (int32_t y = yTop; y <= yBottom; ++y) sweepRow(y, ax, ay, bx, by);
}

namespace {

// The pixels of row `py` (a pixel centre) within `radius` of the segment from a to b: a capsule,
// which is convex, so the row meets it in one span, the hull of the two end discs' spans and the
// band's span. False when the row misses it.
bool capsuleSpan(float py, float radius, float ax, float ay, float bx, float by, int32_t width, int32_t& first,
                 int32_t& last) {
  float lo = INFINITY;
  float hi = -INFINITY;
  auto disc = [&](float cx, float cy) {
    const float d = py - cy;
    if (std::fabs(d) > radius) return;
    const float half = std::sqrt(radius * radius - d * d);
    lo = std::min(lo, cx - half);
    hi = std::max(hi, cx + half);
  };
  disc(ax, ay);
  disc(bx, by);
  const float dx = bx - ax;
  const float dy = by - ay;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length > 1e-4f) {
    // The band: 0 <= (p - a).u <= length and |(p - a).n| <= radius, each linear in x along the row.
    const float ux = dx / length, uy = dy / length;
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

// How many of the bytes are still covered (at least ERASED_BELOW, 128: the top bit set), eight at
// a time.
int64_t covered(const uint8_t* bytes, size_t count) {
  static_assert(ScratchCoverModel::ERASED_BELOW == 128);
  int64_t result = 0;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, 8);
    // The top bits moved down to one a byte, then summed into the top byte.
    result += static_cast<int64_t>((((word & 0x8080808080808080ull) >> 7) * 0x0101010101010101ull) >> 56);
  }
  for (; i < count; ++i) result += bytes[i] >> 7;
  return result;
}

}  // namespace

// Only the brush's rim needs the distance to the segment: inside the inner radius every pixel is
// erased whole, which is a plain run of the row.
void ScratchCoverModel::sweepRow(int32_t y, float ax, float ay, float bx, float by) {
  const float r = brushRadius_;
  const float py = static_cast<float>(y) + 0.5f;
  int32_t x0 = 0, x1 = 0;
  if (!capsuleSpan(py, r, ax, ay, bx, by, width_, x0, x1)) return;
  int32_t inner0 = x1 + 1, inner1 = x1;
  if (innerRadius_ > 0 && capsuleSpan(py, innerRadius_, ax, ay, bx, by, width_, inner0, inner1)) {
    inner0 = std::max(inner0, x0);
    inner1 = std::min(inner1, x1);
  } else {
    inner0 = x1 + 1;
    inner1 = x1;
  }

  const float dx = bx - ax;
  const float dy = by - ay;
  const float lengthSquared = dx * dx + dy * dy;
  // Along the row, the position on the segment (t, 0 to 1) and the distance from its line are
  // linear in x; only the end discs need a square root.
  const float perLengthSquared = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
  const float perLength = std::sqrt(perLengthSquared);
  const float nx = -dy * perLength;
  const float ny = dx * perLength;
  const uint8_t* fadeBySquare = fade_.data();
  const size_t last = fade_.size() - 1;
  const float r2 = r * r;
  uint8_t* row = &mask_[static_cast<size_t>(y) * width_];
  // By value: the writes to the row could alias anything reached through a reference.
  auto fade = [=](int32_t from, int32_t to) {
    int64_t erased = 0;
    for (int32_t x = from; x <= to; ++x) {
      const uint8_t old = row[x];
      if (old == 0) continue;
      const float px = static_cast<float>(x) + 0.5f;
      const float t = ((px - ax) * dx + (py - ay) * dy) * perLengthSquared;
      float d2 = 0.0f;
      if (t <= 0.0f || t >= 1.0f) {
        const float ex = px - (t <= 0.0f ? ax : bx);
        const float ey = py - (t <= 0.0f ? ay : by);
        d2 = ex * ex + ey * ey;
      } else {
        const float e = (px - ax) * nx + (py - ay) * ny;
        d2 = e * e;
      }
      if (d2 >= r2) continue;
      const uint8_t target = fadeBySquare[std::min(static_cast<size_t>(d2 * FADE_STEPS), last)];
      if (target >= old) continue;
      row[x] = target;
      if (old >= ERASED_BELOW && target < ERASED_BELOW) ++erased;
    }
    return erased;
  };
  if (inner0 > inner1) {
    erased_ += fade(x0, x1);
  } else {
    erased_ += fade(x0, inner0 - 1);
    erased_ += covered(row + inner0, static_cast<size_t>(inner1 - inner0 + 1));
    std::memset(row + inner0, 0, static_cast<size_t>(inner1 - inner0 + 1));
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
