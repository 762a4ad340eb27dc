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
      mask_(static_cast<size_t>(width_) * height_, 255) {}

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
  const float inner2 = innerRadius_ * innerRadius_;
  const float rim = r - innerRadius_;
  uint8_t* row = &mask_[static_cast<size_t>(y) * width_];
  auto fade = [&](int32_t from, int32_t to) {
    for (int32_t x = from; x <= to; ++x) {
      const uint8_t old = row[x];
      if (old == 0) continue;
      const float px = static_cast<float>(x) + 0.5f;
      float t = 0.0f;
      if (lengthSquared > 0.0f) t = std::clamp(((px - ax) * dx + (py - ay) * dy) / lengthSquared, 0.0f, 1.0f);
      const float ex = px - (ax + t * dx);
      const float ey = py - (ay + t * dy);
      const float d2 = ex * ex + ey * ey;
      uint8_t target = 0;
      if (d2 > inner2) {
        if (rim <= 0.0f) continue;
        const float d = std::sqrt(d2);
        if (d >= r) continue;
        // Smoothstep over the rim, so the brush's edge is soft rather than a jagged ring.
        float f = (d - innerRadius_) / rim;
        f = f * f * (3.0f - 2.0f * f);
        target = static_cast<uint8_t>(f * 255.0f);
      }
      if (target >= old) continue;
      row[x] = target;
      if (old >= ERASED_BELOW && target < ERASED_BELOW) ++erased_;
    }
  };
  if (inner0 > inner1) {
    fade(x0, x1);
  } else {
    fade(x0, inner0 - 1);
    int64_t covered = 0;
    for (int32_t x = inner0; x <= inner1; ++x) covered += row[x] >= ERASED_BELOW ? 1 : 0;
    erased_ += covered;
    std::memset(row + inner0, 0, static_cast<size_t>(inner1 - inner0 + 1));
    fade(inner1 + 1, x1);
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
