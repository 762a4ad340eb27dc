/*
 * Runs every frame and reads the slider and its text rather than being told of changes, so
 * whatever sets the points needs no link to it.
 */
#include "rounds/PointsBarFeedback.hpp"

#include <algorithm>

#include "engine/Easing.hpp"
#include "engine/GameObject.hpp"
#include "engine/Slider.hpp"
#include "engine/Text.hpp"
#include "engine/Tweens.hpp"

namespace peelora {

namespace {

constexpr Color FULL{255, 206, 38, 255};
constexpr Color EMPTY{240, 70, 60, 255};

// The difference is taken as an int, so it may be negative: green from 206 to 70 at t 0.5 gives
// 138.
uint8_t mix(uint8_t a, uint8_t b, float t) { return static_cast<uint8_t>(a + (b - a) * t); }

}  // namespace

void PointsBarFeedback::update(float) {
  Slider* slider = gameObject().getComponent<Slider>();
  if (!slider) return;
  const float t = 1.0f - std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
  slider->fillColor = Color{mix(FULL.r, EMPTY.r, t), mix(FULL.g, EMPTY.g, t), mix(FULL.b, EMPTY.b, t), 255};
  Text* text = gameObject().getComponentInChildren<Text>();
  if (!text) return;
  // The first text seen is only remembered, so the bar doesn't hop as the scene opens. A change
  // during a hop is remembered too, without starting another.
  if (seen && text->text != shownText && !Tweens::isTweening(text->gameObject())) {
    Tweens::scaleFrom(text->gameObject(), Vec3{1.35f, 1.35f, 1.0f}, 0.3f).setEase(Ease::OutBack);
  }
  shownText = text->text;
  seen = true;
}

}  // namespace peelora
