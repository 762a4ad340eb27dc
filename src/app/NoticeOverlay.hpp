#pragma once

#include <string>

#include "engine/Component.hpp"
#include "engine/Rect.hpp"

namespace peelora {

class Scene;

// A short notice over the game ("Link copied"), drawn above every scene for a few seconds of game
// time, then faded out. A new notice replaces the one shown. It sits near the bottom of the
// canvas, or higher up where a button is there, so it never hides a button; up to three lines
// wrap inside its box. It lives on a kept object in the top canvas layer, so frame captures show
// it too; it takes no pointer input.
class NoticeOverlay : public Component {
 public:
  static constexpr double SHOWN_SECONDS = 2.5;
  static constexpr double FADE_SECONDS = 0.3;
  static constexpr int SORTING_ORDER = 1000000;

  // Makes the kept object that carries the overlay.
  static NoticeOverlay& create(Scene& keptObjects);

  void show(std::string text);
  bool visible() const;
  // Where the notice is drawn now: the first of its places that covers no button shown.
  Rect box() const;
  void draw(Renderer& renderer) const override;

 private:
  std::string text_;
  double shownAt_ = -1e9;
};

}  // namespace peelora
