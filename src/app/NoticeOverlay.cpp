/*
 * Shows a short text in a rounded box and fades it out. There is no timer to run or cancel:
 * showing a notice only stores the text and the game time, and visibility and opacity are worked
 * out from the clock when asked. The position is likewise chosen afresh at each draw, so a notice
 * can move when the buttons on screen change.
 */
#include "app/NoticeOverlay.hpp"

#include <algorithm>

#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/DrawOrder.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Renderer.hpp"
#include "engine/Scene.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"

namespace peelora {

namespace {

// Bottom first, then the top, then the middle of the canvas.
constexpr Rect PLACES[] = {{90, 1700, 900, 190}, {90, 30, 900, 190}, {90, 865, 900, 190}};

bool overlaps(const Rect& a, const Rect& b) {
  // The comparisons are strict, so rectangles that only share an edge do not overlap.
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

}  // namespace

NoticeOverlay& NoticeOverlay::create(Scene& keptObjects) {
  GameObject& object = keptObjects.createObject("Notice");
  object.addComponent<Canvas>().sortingOrder = SORTING_ORDER;
  return object.addComponent<NoticeOverlay>();
}

void NoticeOverlay::show(std::string text) {
  text_ = std::move(text);
  shownAt_ = Time::time();
}

bool NoticeOverlay::visible() const {
  const double now = Time::time();
  // An empty text hides the notice at once. The lower bound keeps it hidden if game time ever
  // reads earlier than the moment it was shown.
  return !text_.empty() && now >= shownAt_ && now < shownAt_ + SHOWN_SECONDS;
}

Rect NoticeOverlay::box() const {
  std::vector<Rect> buttons;
  for (Component* component : DrawOrder::of({&SceneManager::activeScene(), &SceneManager::keptObjects()})) {
    if (dynamic_cast<Button*>(component)) buttons.push_back(component->transform().worldRect());
  }
  for (const Rect& place : PLACES) {
    if (std::none_of(buttons.begin(), buttons.end(), [&](const Rect& b) { return overlaps(place, b); })) return place;
  }
  // With a button in all three places, the notice goes to the bottom and covers one.
  return PLACES[0];
}

void NoticeOverlay::draw(Renderer& renderer) const {
  if (!visible()) return;
  const double left = shownAt_ + SHOWN_SECONDS - Time::time();
  // Stays at 1 until the last 0.3 s; with 0.15 s left it is 0.5, giving the box an alpha of 124.
  // The upper clamp matters, since 2.5 / 0.3 is over 8 and would not fit the uint8_t casts below.
  const float alpha = static_cast<float>(std::clamp(left / FADE_SECONDS, 0.0, 1.0));
  const Rect pill = box();
  renderer.fillRoundedRect(pill, 60, Color{38, 24, 64, static_cast<uint8_t>(248 * alpha)}, 0);
  TextStyle style;
  style.fontSize = 44;
  style.color = Color{255, 255, 255, static_cast<uint8_t>(255 * alpha)};
  style.fontStyle = FontStyle::Bold;
  renderer.drawText({TextRun{text_, style.fontSize}}, {pill.x + 40, pill.y + 10, pill.width - 80, pill.height - 20},
                    style, 0);
}

}  // namespace peelora
