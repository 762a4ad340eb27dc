#include "core/LoadingCircle.hpp"

namespace peelora {

void LoadingCircle::start() { rectComponent = &transform(); }

// Positive angles turn counter-clockwise on the screen, so the spinner turns by a negative angle.
void LoadingCircle::update(float dt) {
  if (rectComponent) {
    rectComponent->rotate({0.0f, 0.0f, -2.0f * rotateSpeed * dt});
  }
}

}  // namespace peelora
