/*
 * Converts between a stored value, its 0..1 share of the range and a position along the bar.
 * Pointer input becomes a share, then goes through setValue(), which limits it and notifies
 * listeners on a change. Drawing takes the opposite path, from value to share to fill width.
 */
#include "engine/Slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Renderer.hpp"
#include "engine/Transform.hpp"

namespace peelora {

// Sorting the bounds lets minValue exceed maxValue, which std::clamp would not accept.
float Slider::clamped(float value) const {
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  float v = std::clamp(value, lo, hi);
  if (wholeNumbers) {
    v = std::round(v);
  }
  return v;
}

void Slider::setValue(float value) {
  if (std::isnan(value)) {
    return;
  }
  const float v = clamped(value);
  // Compared after clamping, so dragging on beyond an end does not fire the event again.
  if (v == value_) {
    return;
  }
  value_ = v;
  onValueChanged.invoke(value_);
}

void Slider::setValueWithoutNotify(float value) {
  if (!std::isnan(value)) {
    value_ = clamped(value);
  }
}

float Slider::normalizedValue() const {
  const float range = maxValue - minValue;
  // Also works for a reversed range: from 10 to 0, value 4 gives -6 / -10 = 0.6.
  return range == 0.0f ? 0.0f : (value_ - minValue) / range;
}

void Slider::setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * t); }

Rect Slider::fillRect() const {
  Rect r = transform().worldRect();
  // The range fields can change without value_ being adjusted, so the share may fall outside 0..1.
  r.width *= std::clamp(normalizedValue(), 0.0f, 1.0f);
  return r;
}

void Slider::setFromPointer(Vec2 position) {
  if (!interactable) {
    return;
  }
  const Rect r = transform().worldRect();
  if (r.width > 0.0f) {
    // With the bar at x 100 and 200 wide, a pointer at 150 gives 0.25.
    setNormalizedValue((position.x - r.x) / r.width);
  }
}

void Slider::draw(Renderer& renderer) const {
  const Rect r = transform().worldRect();
  const float radius = r.height / 2.0f;
  renderer.fillRoundedRect(r, radius, backgroundColor, 0.0f);
  const Rect fill = fillRect();
  if (fill.width > 0.0f) {
    // A short fill gets a smaller radius: 6 wide on a bar 20 high uses 3, not 10.
    renderer.fillRoundedRect(fill, std::min(radius, fill.width / 2.0f), fillColor, 0.0f);
  }
  if (showHandle && interactable) {
    const float d = r.height * 1.4f;
    renderer.fillRoundedRect(Rect::centered({fill.right(), r.centre().y}, {d, d}), d / 2.0f, handleColor, 0.0f);
  }
}

}  // namespace peelora
