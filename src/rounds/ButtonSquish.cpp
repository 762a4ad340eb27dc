#include "rounds/ButtonSquish.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Button.hpp"
#include "engine/GameObject.hpp"

namespace peelora {

void ButtonSquish::update(float dt) {
  const Button* button = gameObject().getComponent<Button>();
  const float target = button && button->isPressed() && button->interactable ? pressedScale : 1.0f;
  // Closes most of the gap within a few frames at any frame rate.
  const float step = 1.0f - std::exp(-dt * 30.0f);
  scale = std::abs(target - scale) < 0.001f ? target : scale + (target - scale) * step;
  for (const auto& child : gameObject().children()) child->transform().setLocalScale({scale, scale, 1.0f});
}

}  // namespace peelora
