/*
 * Maps progress to an eased value. apply() settles the ends and evaluate() picks the curve; many
 * curves are an "in" function, used directly or mirrored by out() and inOut(), so changing one
 * "in" function also changes the curves built from it.
 */
#include "engine/Easing.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace peelora {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float BACK = 1.70158f;
constexpr float BACK_IN_OUT = BACK * 1.525f;

// Four parabolas that meet at height 1. As n equals d squared, at t = 1 / d the first gives 1 and
// the second gives 0.25 + 0.75 = 1, so changing one constant alone makes the curve jump.
float outBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) {
    return n * t * t;
  }
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float inOut(float t, float (*in)(float)) {
  // Runs the curve at double speed and half height, then its mirror image: with inPow2, 0.25 gives
  // 0.125 and 0.75 gives 0.875.
  return t < 0.5f ? in(2.0f * t) / 2.0f : 1.0f - in(2.0f - 2.0f * t) / 2.0f;
}

float inPow2(float t) { return t * t; }
float inPow3(float t) { return t * t * t; }
float inPow4(float t) { return t * t * t * t; }
float inPow5(float t) { return t * t * t * t * t; }
float inSine(float t) { return 1.0f - std::cos(t * PI / 2.0f); }
// The formula alone would give 2^-10, about 0.001, at t = 0.
float inExpo(float t) { return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f); }
float inCirc(float t) { return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t)); }
// Dips below zero before rising, about -0.088 at t = 0.5, so callers must accept results outside
// 0..1.
float inBack(float t) { return (BACK + 1.0f) * t * t * t - BACK * t * t; }
float inElastic(float t) {
  if (t <= 0.0f || t >= 1.0f) {
    return t <= 0.0f ? 0.0f : 1.0f;
  }
  return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * (2.0f * PI / 3.0f));
}
float inBounce(float t) { return 1.0f - outBounce(1.0f - t); }
// Reverses time and value: with inPow2, 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
float out(float t, float (*in)(float)) { return 1.0f - in(1.0f - t); }

float evaluate(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return inPow2(t);
    case Ease::OutQuad: return out(t, inPow2);
    case Ease::InOutQuad: return inOut(t, inPow2);
    case Ease::InCubic: return inPow3(t);
    case Ease::OutCubic: return out(t, inPow3);
    case Ease::InOutCubic: return inOut(t, inPow3);
    case Ease::InQuart: return inPow4(t);
    case Ease::OutQuart: return out(t, inPow4);
    case Ease::InOutQuart: return inOut(t, inPow4);
    case Ease::InQuint: return inPow5(t);
    case Ease::OutQuint: return out(t, inPow5);
    case Ease::InOutQuint: return inOut(t, inPow5);
    case Ease::InSine: return inSine(t);
    case Ease::OutSine: return std::sin(t * PI / 2.0f);
    case Ease::InOutSine: return -(std::cos(PI * t) - 1.0f) / 2.0f;
    case Ease::InExpo: return inExpo(t);
    case Ease::OutExpo: return out(t, inExpo);
    case Ease::InOutExpo: return inOut(t, inExpo);
    case Ease::InCirc: return inCirc(t);
    case Ease::OutCirc: return out(t, inCirc);
    case Ease::InOutCirc: return inOut(t, inCirc);
    case Ease::InBack: return inBack(t);
    case Ease::OutBack: return out(t, inBack);
    case Ease::InOutBack: {
      // Written out because it uses a larger overshoot than inBack(), so inOut() would give
      // another curve. Both halves reach 0.5 in the middle.
      const float s = BACK_IN_OUT;
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((s + 1) * 2 * t - s)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((s + 1) * (t * 2 - 2) + s) + 2) / 2;
    }
    case Ease::InElastic: return inElastic(t);
    case Ease::OutElastic: return out(t, inElastic);
    case Ease::InOutElastic: return inOut(t, inElastic);
    case Ease::InBounce: return inBounce(t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce: return inOut(t, inBounce);
  }
  return t;
}

}  // namespace

float Easing::apply(Ease ease, float t) {
  // Written as a negation so that NaN, which fails every ordered comparison, also returns 0.
  if (!(t > 0.0f)) {
    return 0.0f;
  }
  if (t >= 1.0f) {
    return 1.0f;
  }
  return evaluate(ease, t);
}

}  // namespace peelora
