#include "engine/ScrollList.hpp"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Renderer.hpp"

namespace peelora {

namespace {

float heightOf(const GameObject& child) {
  return child.transform().size().y * std::fabs(child.transform().localScale().y);
}

}  // namespace

float ScrollList::contentHeight() const {
  float total = paddingTop + paddingBottom;
  bool first = true;
  for (const auto& child : gameObject().children()) {
    if (child->isDestroyed() || !child->activeSelf()) {
      continue;
    }
    total += heightOf(*child) + (first ? 0.0f : spacing);
    first = false;
  }
  return total;
}

float ScrollList::maxScrollOffset() const {
  return std::max(0.0f, contentHeight() - transform().size().y);
}

void ScrollList::setScrollOffset(float offset) {
  if (!std::isnan(offset)) {
    offset_ = std::clamp(offset, 0.0f, maxScrollOffset());
  }
}

void ScrollList::layout() {
  offset_ = std::clamp(offset_, 0.0f, maxScrollOffset());
  float y = -transform().size().y / 2.0f + paddingTop - offset_;
  for (const auto& child : gameObject().children()) {
    if (child->isDestroyed() || !child->activeSelf()) {
      continue;
    }
    const float h = heightOf(*child);
    Vec3 p = child->transform().localPosition();
    child->transform().setLocalPosition({0.0f, y + h / 2.0f, p.z});
    y += h + spacing;
  }
}

void ScrollList::update(float) {
  const float wheel = Input::state().scroll;
  if (wheel != 0.0f && transform().containsPoint(Input::pointerPosition())) {
    setScrollOffset(offset_ + wheel);
  }
  layout();
}

void ScrollList::onPointerDrag(Vec2 position) {
  setScrollOffset(offset_ - (position.y - lastDrag_.y));
  lastDrag_ = position;
  layout();
}

void ScrollList::draw(Renderer& renderer) const {
  const Rect r = transform().worldRect();
  if (backgroundColor.a > 0) {
    renderer.fillRect(r, backgroundColor, 0.0f);
  }
  renderer.pushClip(r);
}

void ScrollList::drawAfterChildren(Renderer& renderer) const { renderer.popClip(); }

}  // namespace peelora
