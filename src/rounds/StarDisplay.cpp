/*
 * Each frame counts untilNext down and, once it runs out, lights the star at index lit, so lit is
 * both the number of stars lit and the next index. The target can be set before or after start,
 * which resets the timer but neither count.
 */
#include "rounds/StarDisplay.hpp"

#include <algorithm>

#include "engine/Easing.hpp"
#include "engine/Tweens.hpp"
#include "engine/Button.hpp"
#include "engine/Slider.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Text.hpp"
#include "engine/UiImage.hpp"

namespace peelora {

namespace {
constexpr Color LIT{255, 206, 38, 255};
constexpr Color UNLIT{90, 70, 140, 140};
}  // namespace

void StarDisplay::setTargetCount(int count) {
  // The clamp keeps lit a valid index in update, so stars has to be filled first: with 3 stars, 5
  // becomes 3 and -1 becomes 0.
  target = std::clamp(count, 0, static_cast<int>(stars.size()));
  if (lit == 0) untilNext = std::min(untilNext, interval);
}

void StarDisplay::start() {
  for (int i = 0; i < static_cast<int>(stars.size()); ++i) show(i, false);
  untilNext = interval;
}

void StarDisplay::update(float dt) {
  if (lit >= target) return;
  untilNext -= dt;
  if (untilNext > 0.0f) return;
  show(lit, true);
  if (stars[lit]) Tweens::scaleFrom(*stars[lit], Vec3{1.8f, 1.8f, 1.0f}, 0.35f).setEase(Ease::OutBack);
  ++lit;
  // The overshoot is dropped, so one long frame lights one star at most.
  untilNext = interval;
}

void StarDisplay::show(int index, bool on) {
  if (!stars[index]) return;
  if (auto* image = stars[index]->getComponent<UiImage>()) image->color = on ? LIT : UNLIT;
}

}  // namespace peelora
