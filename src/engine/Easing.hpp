#pragma once

namespace peelora {

// The usual easing set. Every curve maps 0 to 0 and 1 to 1 exactly; Back and Elastic overshoot
// in between.
enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

class Easing {
 public:
  // The tween engine's default.
  static constexpr Ease DEFAULT = Ease::OutExpo;

  // t is clamped to 0..1.
  static float apply(Ease ease, float t);
};

}  // namespace peelora
