#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"

namespace peelora {

// A vertical scrolling list: the object's children are stacked from the top of its rect in tree
// order (each by its scaled rect height, spacing apart), centred across, and clipped to the rect.
// Dragging or the wheel over it scrolls, within 0 .. contentHeight - visible height.
class ScrollList : public Component {
 public:
  float spacing = 10.0f;
  float paddingTop = 0.0f;
  float paddingBottom = 0.0f;
  Color backgroundColor = Color::clear();

  float scrollOffset() const { return offset_; }
  void setScrollOffset(float offset);
  void scrollToTop() { setScrollOffset(0.0f); }
  float contentHeight() const;
  float maxScrollOffset() const;
  // Places the children now (the list also does it every frame).
  void layout();

  void update(float dt) override;
  void draw(Renderer& renderer) const override;
  void drawAfterChildren(Renderer& renderer) const override;
  bool clipsChildren() const override { return true; }
  bool isRaycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool handlesDrag() const override { return true; }
  void onPointerDown(Vec2 position) override { lastDrag_ = position; }
  void onPointerDrag(Vec2 position) override;

 private:
  float offset_ = 0.0f;
  Vec2 lastDrag_{};
};

}  // namespace peelora
