#pragma once

#include "engine/Component.hpp"

namespace peelora {

// A button that gives under the finger: while it is held down its face, lip and label shrink a
// little, and spring back when let go. The children are scaled, not the button's own object, so
// the tweens that the scenes run on the button itself are left alone.
class ButtonSquish : public Component {
 public:
  float pressedScale = 0.93f;

  void update(float dt) override;

 private:
  float scale = 1.0f;
};

}  // namespace peelora
