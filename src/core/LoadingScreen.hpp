#pragma once

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"
#include "engine/Routine.hpp"

namespace peelora {

// On the loading overlay's object. The first time the overlay shows in a scene it arms a
// 15-second time-out (real time) that reloads the scene if the overlay is still up; hiding it disarms the
// time-out for the rest of that scene (the routine dies with the object's activity).
class LoadingScreen : public Component {
 public:
  static constexpr float TIMEOUT_SECONDS = 15.0f;

  void start() override;

 private:
  static Routine errorAfter15Seconds(Ref<GameObject> self);
};

}  // namespace peelora
