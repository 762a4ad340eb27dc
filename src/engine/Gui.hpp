#pragma once

#include "engine/Color.hpp"
#include "engine/Image.hpp"
#include "engine/Rect.hpp"
#include "engine/Vec.hpp"

namespace peelora {

class Renderer;

enum class GuiEventType { MouseDown, MouseDrag, MouseUp, Repaint };
enum class ScaleMode { StretchToFill, ScaleToFit, ScaleAndCrop };

// One event of the immediate-mode GUI pass, handed to Component::onGui. Positions are window
// pixels with the origin at the top-left and y downward (GUI coordinates). Each frame has its
// pointer events first, then one Repaint; drawing happens only in the Repaint event.
class Gui {
 public:
  Gui(Renderer* renderer, GuiEventType type, Vec2 mousePosition, bool pointerHeld, Vec2 screenSize)
      : renderer_(renderer), type_(type), mouse_(mousePosition), held_(pointerHeld), screen_(screenSize) {}

  GuiEventType eventType() const { return type_; }
  Vec2 mousePosition() const { return mouse_; }
  bool pointerHeld() const { return held_; }
  Vec2 screenSize() const { return screen_; }

  void drawTexture(const Rect& screenRect, const Image& image, ScaleMode mode = ScaleMode::StretchToFill,
                   Color tint = Color::white());

  // Where drawTexture puts an image of the given size inside a rect (pure, for tests and renderers).
  static Rect placeImage(const Rect& screenRect, Vec2 imageSize, ScaleMode mode);

 private:
  Renderer* renderer_;
  GuiEventType type_;
  Vec2 mouse_;
  bool held_;
  Vec2 screen_;
};

}  // namespace peelora
