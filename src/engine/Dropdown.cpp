/*
 * Keeps a selected index into options, draws the field in the normal pass and the open list in the
 * overlay pass. show() makes the dropdown the EventSystem's modal component and hide() gives that
 * up. While open, hitTest() covers the list too, and onPointerClick() picks the item under the
 * pointer.
 */
#include "engine/Dropdown.hpp"

#include <algorithm>
#include <cmath>

#include "engine/EventSystem.hpp"
#include "engine/Renderer.hpp"
#include "engine/Transform.hpp"

namespace peelora {

int Dropdown::value() const {
  if (options.empty()) {
    return -1;
  }
  // Clamps on reading as well, because options is public and can shrink after a selection: a
  // stored 4 with three options left reads as 2.
  return std::clamp(value_, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::setValue(int index) {
  const int before = value();
  setValueWithoutNotify(index);
  // Compares clamped values, so with three options and 2 selected, setValue(9) stays at 2 and
  // notifies nobody.
  if (value() != before) {
    onValueChanged.invoke(value());
  }
}

void Dropdown::setValueWithoutNotify(int index) {
  value_ = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) {
    options.push_back(OptionData{t, nullptr});
  }
}

void Dropdown::clearOptions() {
  options.clear();
  value_ = 0;
}

std::string Dropdown::captionText() const {
  const int v = value();
  return v < 0 ? std::string() : options[static_cast<size_t>(v)].text;
}

void Dropdown::show() {
  if (!interactable || options.empty() || !isActiveAndEnabled()) {
    return;
  }
  expanded_ = true;
  EventSystem::setModal(this);
}

void Dropdown::hide() {
  // Clears the modal only if it is still this dropdown, so hiding does not release one that
  // another component has taken.
  if (expanded_ && EventSystem::modal() == this) {
    EventSystem::setModal(nullptr);
  }
  expanded_ = false;
}

Rect Dropdown::itemRect(size_t index) const {
  const Rect r = transform().worldRect();
  // Item 0 starts at the field's bottom edge: for a field at y 100 and height 40, items 0 and 2
  // start at 140 and 220.
  return {r.x, r.bottom() + r.height * static_cast<float>(index), r.width, r.height};
}

int Dropdown::itemAt(Vec2 position) const {
  for (size_t i = 0; i < options.size(); ++i) {
    if (itemRect(i).contains(position)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool Dropdown::hitTest(Vec2 position) const {
  return Component::hitTest(position) || (expanded_ && itemAt(position) >= 0);
}

void Dropdown::onPointerClick(Vec2 position) {
  if (!expanded_) {
    show();
    return;
  }
  const int item = itemAt(position);
  // Closes before setValue(), so onValueChanged handlers find the list closed and can open it
  // again.
  hide();
  if (item >= 0) {
    setValue(item);
  }
}

void Dropdown::draw(Renderer& renderer) const {
  const Rect r = transform().worldRect();
  renderer.fillRoundedRect(r, std::min(r.height * 0.2f, 16.0f), backgroundColor, 0.0f);
  TextStyle style;
  style.fontSize = fontSize;
  style.color = textColor;
  style.alignment = TextAnchor::MiddleLeft;
  style.wrap = false;
  const float padding = std::min(r.height * 0.25f, 24.0f);
  // The text leaves padding on both sides and a square for the chevron: a 300 by 80 field has
  // padding 20 and text width 300 - 40 - 80 = 180.
  renderer.drawText({TextRun{captionText(), fontSize}}, {r.x + padding, r.y, r.width - 2 * padding - r.height, r.height},
                    style, 0.0f);
  drawChevron(renderer, {r.right() - r.height / 2, r.centre().y}, r.height * 0.3f);
}

// A "v" of two round-ended bars, `width` wide and half as high, pointing down.
void Dropdown::drawChevron(Renderer& renderer, Vec2 centre, float width) const {
  const float thickness = width * 0.22f;
  // At 45 degrees a bar covering width / 2 across needs that times the root of 2. Adding the
  // thickness to its length puts the centres of the round ends on the arm's end points, so both
  // bars meet at the tip.
  const float arm = width * 0.5f * std::sqrt(2.0f);
  // Screen angles turn counter-clockwise while y grows downward: the left arm falls to the tip.
  for (const float side : {-1.0f, 1.0f}) {
    const Vec2 middle{centre.x + side * width / 4, centre.y};
    const Rect bar = Rect::centered(middle, {arm + thickness, thickness});
    renderer.fillRoundedRect(bar, thickness / 2, textColor, side * 45.0f);
  }
}

void Dropdown::drawOverlay(Renderer& renderer) const {
  if (!expanded_) {
    return;
  }
  TextStyle style;
  style.fontSize = fontSize;
  style.color = textColor;
  style.alignment = TextAnchor::MiddleLeft;
  style.wrap = false;
  for (size_t i = 0; i < options.size(); ++i) {
    const Rect item = itemRect(i);
    renderer.fillRect(item, static_cast<int>(i) == value() ? highlightColor : listColor, 0.0f);
    const float padding = std::min(item.height * 0.25f, 24.0f);
    renderer.drawText({TextRun{options[i].text, fontSize}}, {item.x + padding, item.y, item.width - 2 * padding, item.height},
                      style, 0.0f);
  }
}

}  // namespace peelora
