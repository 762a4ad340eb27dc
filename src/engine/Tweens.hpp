#pragma once

#include <cstddef>

#include "engine/Tween.hpp"

namespace peelora {

// The tween engine. Durations and delays are game seconds; the default ease is out-exponential.
// A tween first applies in the frame it was made (at 0 s), then every frame until its end, where
// it sets the exact end value and calls its completion. A tween dies silently with its object.
class Tweens {
 public:
  // Scale to S: after the delay, from the scale of that moment to S.
  static Tween& scale(GameObject& target, Vec3 to, float duration);
  // Scale from S: the scale becomes S at once; after the delay it goes back to the scale it had.
  static Tween& scaleFrom(GameObject& target, Vec3 from, float duration);
  // Move to P (world position, design pixels): after the delay, from where it is then to P.
  static Tween& move(GameObject& target, Vec3 to, float duration);
  // A number from A to B, handed to the tween's update callback each frame.
  static Tween& value(GameObject& target, float from, float to, float duration);
  // Shakes the local rotation by up to `degrees` about each axis, dying away to where it was.
  static Tween& rotationShake(GameObject& target, Vec3 degrees, float duration);

  static void cancel(TweenId id);
  static void cancelAll(GameObject& target);
  static bool isTweening(const GameObject& target);
  static size_t count();

  // Frame loop.
  static void advance(float dt);
  static void reset();

 private:
  static Tween& add(Tween::Kind kind, GameObject& target, float duration);
};

}  // namespace peelora
