#pragma once

#include "engine/Component.hpp"

namespace peelora {

// A gentle breathing of its object's scale, to draw the eye (the scratch hint).
class Pulse : public Component {
 public:
  float amount = 0.06f;
  float period = 1.4f;

  void update(float dt) override;

 private:
  float elapsed = 0.0f;
};

}  // namespace peelora
