/*
 * Tracks one scroll offset under two regimes: held by a finger, or moving freely. During a drag,
 * raw_ collects the finger's full travel and offset_ is derived from it with resistance past the
 * ends, while timed samples of raw_ are kept. endDrag() turns the recent samples into a velocity,
 * and advance() then spends it through friction, end braking and spring-back. Outside a drag, raw_
 * is kept equal to offset_.
 */
#include "engine/ScrollMotion.hpp"

#include <algorithm>
#include <cmath>

namespace peelora {

namespace {

// Rubber band: slope 1/2 at the end, approaching MAX_GIVE however far the finger goes.
float give(float past) { return ScrollMotion::MAX_GIVE * past / (past + 2.0f * ScrollMotion::MAX_GIVE); }
// Inverse of give(): a finger 320 past the end shows 160 * 320 / 640 = 80, and 80 maps back to
// 320. The cap keeps the divisor above zero when the view sits at MAX_GIVE.
float ungive(float shown) {
  shown = std::min(shown, ScrollMotion::MAX_GIVE * 0.999f);
  return 2.0f * ScrollMotion::MAX_GIVE * shown / (ScrollMotion::MAX_GIVE - shown);
}

}  // namespace

bool ScrollMotion::isMoving() const {
  return !dragging_ && (velocity_ != 0.0f || offset_ < 0.0f || offset_ > maxOffset_);
}

// Only the limit changes here; offset_ may now lie past it, and advance() brings it back. A
// negative limit would give std::clamp reversed bounds.
void ScrollMotion::setMaxOffset(float maxOffset) { maxOffset_ = std::max(0.0f, maxOffset); }

void ScrollMotion::jumpTo(float offset) {
  // std::clamp would let NaN through, and it would then stick in offset_ and raw_.
  if (std::isnan(offset)) return;
  offset_ = std::clamp(offset, 0.0f, maxOffset_);
  raw_ = offset_;
  velocity_ = 0.0f;
}

float ScrollMotion::resisted(float raw) const {
  if (raw < 0.0f) return -give(-raw);
  if (raw > maxOffset_) return maxOffset_ + give(raw - maxOffset_);
  return raw;
}

float ScrollMotion::unresisted(float offset) const {
  if (offset < 0.0f) return -ungive(-offset);
  if (offset > maxOffset_) return maxOffset_ + ungive(offset - maxOffset_);
  return offset;
}

float ScrollMotion::nearestEnd() const { return offset_ < 0.0f ? 0.0f : maxOffset_; }

void ScrollMotion::beginDrag(double time) {
  // A finger on a moving view holds it where it is.
  dragging_ = true;
  velocity_ = 0.0f;
  // Starting from the matching unresisted position keeps a view caught past an end from jumping on
  // the first dragBy().
  raw_ = unresisted(offset_);
  samples_.assign(1, Sample{time, raw_});
}

void ScrollMotion::dragBy(float delta, double time) {
  if (!dragging_) beginDrag(time);
  raw_ += delta;
  offset_ = resisted(raw_);
  samples_.push_back(Sample{time, raw_});
  // Bounds the list during a long drag while keeping twice the stretch that endDrag() looks at.
  std::erase_if(samples_, [time](const Sample& s) { return s.time < time - 2 * SPEED_WINDOW; });
}

void ScrollMotion::endDrag(double time) {
  if (!dragging_) return;
  dragging_ = false;
  velocity_ = 0.0f;
  // The speed over the finger's last stretch, up to the release.
  const auto first = std::find_if(samples_.begin(), samples_.end(),
                                  [time](const Sample& s) { return s.time >= time - SPEED_WINDOW; });
  // Needs two different times, which also avoids dividing by zero. After a rest longer than the
  // window only the release sample qualifies, so the speed stays 0. Otherwise raw values going
  // from 100 to 160 in 0.05 s give 1200 pixels a second.
  if (first != samples_.end() && samples_.back().time > first->time) {
    const double speed = (samples_.back().raw - first->raw) / (samples_.back().time - first->time);
    velocity_ = std::clamp(static_cast<float>(speed), -MAX_SPEED, MAX_SPEED);
  }
  samples_.clear();
  if (std::fabs(velocity_) < STOP_SPEED) velocity_ = 0.0f;
}

void ScrollMotion::advance(float dt) {
  // Written as a negation so that a NaN dt is refused too.
  if (dragging_ || !(dt > 0.0f)) return;
  const bool past = offset_ < 0.0f || offset_ > maxOffset_;
  if (!past) {
    // A fling that runs into an end goes on past it; from there on it brakes hard (below).
    offset_ = std::clamp(offset_ + velocity_ * dt, -MAX_GIVE, maxOffset_ + MAX_GIVE);
    velocity_ *= std::exp(-FRICTION * dt);
  } else {
    const float end = nearestEnd();
    const bool outward = (offset_ < 0.0f && velocity_ < 0.0f) || (offset_ > maxOffset_ && velocity_ > 0.0f);
    if (outward) {
      offset_ += velocity_ * dt;
      velocity_ *= std::exp(-END_FRICTION * dt);
      // At the farthest give the speed is dropped, so the next call takes the spring branch.
      if (std::fabs(offset_ - end) >= MAX_GIVE) {
        offset_ = std::clamp(offset_, -MAX_GIVE, maxOffset_ + MAX_GIVE);
        velocity_ = 0.0f;
      }
    } else {
      velocity_ = 0.0f;
      // Exponential decay never overshoots the end, whatever dt is. At 1/60 s, 100 pixels past
      // becomes about 79; the snap below finishes the approach, which would otherwise drag on and
      // keep isMoving() true.
      offset_ = end + (offset_ - end) * std::exp(-SPRING * dt);
      if (std::fabs(offset_ - end) < 0.5f) offset_ = end;
    }
  }
  if (std::fabs(velocity_) < STOP_SPEED) velocity_ = 0.0f;
  raw_ = offset_;
}

}  // namespace peelora
