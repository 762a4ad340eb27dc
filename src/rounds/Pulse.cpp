/*
 * Swings the object's scale in a sine wave around 1, replacing any x and y scale set elsewhere.
 */
#include "rounds/Pulse.hpp"

#include <cmath>

#include "engine/GameObject.hpp"

namespace peelora {

void Pulse::update(float dt) {
  elapsed += dt;
  // The period must not be zero. By default the scale reaches 1.06 after 0.35 seconds and 0.94
  // after 1.05.
  const float s = 1.0f + amount * std::sin(elapsed * 2.0f * static_cast<float>(M_PI) / period);
  transform().setLocalScale({s, s, 1.0f});
}

}  // namespace peelora
