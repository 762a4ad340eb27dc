/*
 * Flips a stored state on a click, reports each change through an event, and paints the box as
 * nested rounded squares scaled from the rect's height.
 */
#include "engine/Toggle.hpp"

#include "engine/Renderer.hpp"
#include "engine/Transform.hpp"

namespace peelora {

void Toggle::setIsOn(bool on) {
  if (on == isOn_) {
    return;
  }
  isOn_ = on;
  // The state is stored first, so a listener that reads isOn() or sets the same value again causes
  // no second event.
  onValueChanged.invoke(isOn_);
}

void Toggle::onPointerClick(Vec2) {
  if (interactable) {
    setIsOn(!isOn_);
  }
}

void Toggle::draw(Renderer& renderer) const {
  const Rect r = transform().worldRect();
  const float side = r.height;
  const Rect box{r.x, r.y, side, side};
  renderer.fillRoundedRect(box, side * 0.15f, borderColor, 0.0f);
  const float inset = side * 0.08f;
  renderer.fillRoundedRect({box.x + inset, box.y + inset, side - 2 * inset, side - 2 * inset}, side * 0.1f, boxColor, 0.0f);
  if (isOn_) {
    const float m = side * 0.25f;
    renderer.fillRoundedRect({box.x + m, box.y + m, side - 2 * m, side - 2 * m}, side * 0.08f, checkColor, 0.0f);
  }
}

}  // namespace peelora
