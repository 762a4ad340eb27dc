/*
 * Runs one animation from elapsed time to a value on its target. Each advance() adds the step,
 * waits out the delay, captures the start value once through begin(), then turns the time into a
 * fraction t from 0 to 1 that apply() writes to the transform or hands to the update callback. The
 * step that reaches t = 1 also calls the completion and reports the end.
 */
#include "engine/Tween.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "engine/Guard.hpp"

namespace peelora {

namespace {

constexpr double TIME_EPSILON = 1e-6;
// Full swings of a rotation shake over its duration.
constexpr float SHAKE_CYCLES = 4.0f;

TweenId nextTweenId() {
  static std::atomic<TweenId> next{1};
  return next++;
}

}  // namespace

Tween::Tween(Kind kind, GameObject& target, float duration)
    : id_(nextTweenId()), kind_(kind), target_(target), duration_(std::max(0.0f, duration)) {}

Tween& Tween::setDelay(float seconds) {
  delay_ = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::setEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::setOnUpdate(std::function<void(float)> onUpdate) {
  onUpdate_ = std::move(onUpdate);
  return *this;
}

Tween& Tween::setOnComplete(std::function<void()> onComplete) {
  onComplete_ = std::move(onComplete);
  return *this;
}

void Tween::begin(GameObject& target) {
  begun_ = true;
  Transform& t = target.transform();
  switch (kind_) {
    case Kind::Scale:
      from_ = t.localScale();
      break;
    case Kind::Move:
      // Read after the delay, so whatever moved the object meanwhile is taken into account.
      from_ = t.position();
      break;
    case Kind::RotationShake:
      from_ = t.localEulerAngles();
      break;
    case Kind::ScaleFrom:
    case Kind::Value:
      break;  // both ends were fixed when the tween was made
  }
}

void Tween::apply(GameObject& target, float t) {
  Transform& transform = target.transform();
  switch (kind_) {
    case Kind::Scale:
    case Kind::ScaleFrom:
      transform.setLocalScale(lerp(from_, to_, Easing::apply(ease_, t)));
      break;
    case Kind::Move:
      transform.setPosition(lerp(from_, to_, Easing::apply(ease_, t)));
      break;
    case Kind::Value: {
      // The end value bypasses the easing and the interpolation, so the last update gets it
      // exactly.
      const float value = t >= 1.0f ? to_.x : lerp(from_.x, to_.x, Easing::apply(ease_, t));
      if (onUpdate_) {
        guarded("Tween update", [&] { onUpdate_(value); });
      }
      break;
    }
    case Kind::RotationShake: {
      // The sine gives the swings and (1 - t) shrinks them. At t = 1/16 the sine is 1, so a shake
      // of 10 degrees stands at 9.375.
      const float swing = (1.0f - t) * std::sin(2.0f * std::numbers::pi_v<float> * SHAKE_CYCLES * t);
      transform.setLocalEulerAngles(t >= 1.0f ? from_ : from_ + to_ * swing);
      break;
    }
  }
}

bool Tween::advance(float dt) {
  GameObject* target = target_.get();
  // A cancelled tween, or one whose target is gone, ends here without its completion.
  if (cancelled_ || !target) {
    return false;
  }
  elapsed_ += dt;
  if (elapsed_ + TIME_EPSILON < delay_) {
    return true;
  }
  if (!begun_) {
    begin(*target);
  }
  const double run = static_cast<double>(elapsed_) - delay_;
  // A zero duration goes straight to the end and avoids the division. With delay 1, duration 0.5
  // and elapsed 1.25, run is 0.25 and t is 0.5.
  const float t = duration_ <= 0.0f || run + TIME_EPSILON >= duration_
                      ? 1.0f
                      : static_cast<float>(std::clamp(run / duration_, 0.0, 1.0));
  apply(*target, t);
  if (t < 1.0f) {
    return true;
  }
  // The update callback may have destroyed the target, so it is looked up again.
  if (onComplete_ && target_.get()) {
    guarded("Tween completion", [&] { onComplete_(); });
  }
  return false;
}

}  // namespace peelora
