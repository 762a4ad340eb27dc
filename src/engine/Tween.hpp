#pragma once

#include <cstdint>
#include <functional>

#include "engine/Easing.hpp"
#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"
#include "engine/Vec.hpp"

namespace peelora {

using TweenId = uint64_t;

// One running tween, made by Tweens. The setters chain: Tweens::scale(obj, s, 0.5f).setDelay(1).
// A reference to a Tween is good only until the next frame; keep id() to cancel it later.
class Tween {
 public:
  enum class Kind { Scale, ScaleFrom, Move, Value, RotationShake };

  Tween(Kind kind, GameObject& target, float duration);

  TweenId id() const { return id_; }
  Kind kind() const { return kind_; }
  float delay() const { return delay_; }
  float duration() const { return duration_; }
  Ease ease() const { return ease_; }

  Tween& setDelay(float seconds);
  Tween& setEase(Ease ease);
  // Value tweens: called every frame of the tween with the current value, last with the end value.
  Tween& setOnUpdate(std::function<void(float)> onUpdate);
  Tween& setOnComplete(std::function<void()> onComplete);

 private:
  friend class Tweens;

  // Advances by dt (0 on the tween's first frame); returns false once it is over.
  bool advance(float dt);
  void begin(GameObject& target);
  void apply(GameObject& target, float t);

  TweenId id_;
  Kind kind_;
  Ref<GameObject> target_;
  float duration_;
  float delay_ = 0.0f;
  Ease ease_ = Easing::DEFAULT;
  float elapsed_ = 0.0f;
  bool begun_ = false;
  bool cancelled_ = false;
  Vec3 from_{};
  Vec3 to_{};
  std::function<void(float)> onUpdate_;
  std::function<void()> onComplete_;
};

}  // namespace peelora
