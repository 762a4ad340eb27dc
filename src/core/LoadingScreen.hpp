#pragma once

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"
#include "engine/Routine.hpp"
#include "engine/UiImage.hpp"

namespace peelora {

// On the loading overlay's object. The first time the overlay shows in a scene it arms a
// 15-second time-out (real time) that reloads the scene if the overlay is still up; hiding it disarms the
// time-out for the rest of that scene (the routine dies with the object's activity).
// While the error screen is up over it, its dim gives way to the error screen's own, so the scene
// underneath is dimmed once; the overlay itself stays up, and so does its time-out.
class LoadingScreen : public Component {
 public:
  static constexpr float TIMEOUT_SECONDS = 15.0f;

  Ref<UiImage> dim;

  void start() override;
  void update(float dt) override;

 private:
  static Routine errorAfter15Seconds(Ref<GameObject> self);
};

}  // namespace peelora
