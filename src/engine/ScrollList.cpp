/*
 * Stacks an object's children in a column and turns pointer and wheel input into a scroll offset.
 * ScrollMotion owns the offset and its physics; this code feeds it the content height, the
 * finger's movement and the time, then writes the result into the children's positions through
 * layout(). The limit is refreshed before each movement, since rows may have been added, hidden or
 * resized in between.
 */
#include "engine/ScrollList.hpp"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Renderer.hpp"
#include "engine/Time.hpp"

namespace peelora {

namespace {

// The absolute value keeps a row mirrored by a negative scale from counting as negative height.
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
  motion_.setMaxOffset(maxScrollOffset());
  motion_.jumpTo(offset);
  layout();
}

// Positions are relative to the rect's centre with y growing downward. With height 400, paddingTop
// 10 and offset 30, the first row starts at -200 + 10 - 30 = -220; if it is 50 high its centre
// lands at -195. The skipped children must match those in contentHeight(), or the scroll range
// would not fit the rows.
void ScrollList::layout() {
  float y = -transform().size().y / 2.0f + paddingTop - motion_.offset();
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

void ScrollList::update(float dt) {
  motion_.setMaxOffset(maxScrollOffset());
  const bool over = transform().containsPoint(Input::pointerPosition());
  if (over && Input::pointerDown()) {
    motion_.stop();
  }
  const float wheel = Input::state().scroll;
  // jumpTo() clamps and clears the speed, so the wheel ends a fling and cannot push past an end.
  if (wheel != 0.0f && over && !motion_.isDragging()) {
    motion_.jumpTo(motion_.offset() + wheel);
  }
  motion_.advance(dt);
  layout();
}

void ScrollList::onPointerDown(Vec2 position) {
  lastDrag_ = position;
  motion_.beginDrag(Time::time());
}

void ScrollList::onPointerDrag(Vec2 position) {
  motion_.setMaxOffset(maxScrollOffset());
  // Negated because content follows the finger: moving up from y 300 to 280 raises the offset by
  // 20.
  motion_.dragBy(-(position.y - lastDrag_.y), Time::time());
  lastDrag_ = position;
  layout();
}

void ScrollList::onPointerUp(Vec2 position) {
  // Records the release position and time first, so endDrag() measures speed up to the lift.
  onPointerDrag(position);
  motion_.endDrag(Time::time());
}

void ScrollList::draw(Renderer& renderer) const {
  const Rect r = transform().worldRect();
  if (backgroundColor.a > 0) {
    renderer.fillRect(r, backgroundColor, 0.0f);
  }
  // Stays in force while the children draw; drawAfterChildren() must pop it.
  renderer.pushClip(r);
}

void ScrollList::drawAfterChildren(Renderer& renderer) const { renderer.popClip(); }

}  // namespace peelora
