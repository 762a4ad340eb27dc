#include "app/NoticeOverlay.hpp"

#include <algorithm>

#include "engine/Canvas.hpp"
#include "engine/Renderer.hpp"
#include "engine/Scene.hpp"
#include "engine/Time.hpp"

namespace peelora {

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
  return !text_.empty() && now >= shownAt_ && now < shownAt_ + SHOWN_SECONDS;
}

void NoticeOverlay::draw(Renderer& renderer) const {
  if (!visible()) return;
  const double left = shownAt_ + SHOWN_SECONDS - Time::time();
  const float alpha = static_cast<float>(std::clamp(left / FADE_SECONDS, 0.0, 1.0));
  const Rect pill{90, 1620, 900, 150};
  renderer.fillRoundedRect(pill, 75, Color{38, 24, 64, static_cast<uint8_t>(230 * alpha)}, 0);
  TextStyle style;
  style.fontSize = 52;
  style.color = Color{255, 255, 255, static_cast<uint8_t>(255 * alpha)};
  style.fontStyle = FontStyle::Bold;
  renderer.drawText({TextRun{text_, style.fontSize}}, {pill.x + 40, pill.y, pill.width - 80, pill.height}, style, 0);
}

}  // namespace peelora
