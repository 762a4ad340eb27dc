#pragma once

#include "engine/Component.hpp"
#include "engine/Transform.hpp"

namespace peelora {

// The loading spinner: turns clockwise at 2 x rotateSpeed degrees a second, whatever the frame rate.
class LoadingCircle : public Component {
 public:
  void start() override;
  void update(float dt) override;

 private:
  Transform* rectComponent = nullptr;
  const float rotateSpeed = 200.0f;
};

}  // namespace peelora
