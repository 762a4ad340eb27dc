#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/ScrollMotion.hpp"

namespace peelora {

// A vertical scrolling list as on a phone: the object's children are stacked from the top of its
// rect in tree order (each by its scaled rect height, spacing apart), centred across, and clipped
// to the rect; rows wholly outside it are neither drawn nor hit. The list follows a drag (a press
// on a row's button that moves hands over to the list), keeps moving after a fling and slows down,
// gives a little past either end and springs back (ScrollMotion), and moves by the mouse wheel.
// A touch anywhere on a moving list stops it. Each row is drawn as a group, so that a renderer
// can move a row's pixels instead of drawing it again while the list scrolls.
class ScrollList : public Component {
 public:
  float spacing = 10.0f;
  float paddingTop = 0.0f;
  float paddingBottom = 0.0f;
  Color backgroundColor = Color::clear();

  // 0 at the top; past the ends (negative, or above maxScrollOffset) while it gives.
  float scrollOffset() const { return motion_.offset(); }
  // Puts the list there at once (clamped to the range) and stops it.
  void setScrollOffset(float offset);
  void scrollToTop() { setScrollOffset(0.0f); }
  float contentHeight() const;
  float maxScrollOffset() const;
  // Flung or springing back; not while a finger holds it.
  bool isMoving() const { return motion_.isMoving(); }
  // Places the children now (the list also does it every frame).
  void layout();

  void update(float dt) override;
  void draw(Renderer& renderer) const override;
  void drawAfterChildren(Renderer& renderer) const override;
  bool clipsChildren() const override { return true; }
  bool drawsChildrenAsGroups() const override { return true; }
  bool isRaycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool handlesDrag() const override { return true; }
  void onPointerDown(Vec2 position) override;
  void onPointerDrag(Vec2 position) override;
  void onPointerUp(Vec2 position) override;

 private:
  ScrollMotion motion_;
  Vec2 lastDrag_{};
};

}  // namespace peelora
