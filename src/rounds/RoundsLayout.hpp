#pragma once

#include <string>

#include "engine/Button.hpp"
#include "engine/Color.hpp"
#include "engine/GameObject.hpp"
#include "engine/Rect.hpp"
#include "engine/Scene.hpp"
#include "engine/Slider.hpp"
#include "engine/Text.hpp"
#include "rounds/CardSize.hpp"

namespace peelora {

// The building blocks and colours of the round scenes' layout. Rects are in design pixels
// relative to the parent's centre (roots: from the canvas's top-left corner).
class RoundsLayout {
 public:
  static constexpr Color PURPLE{123, 47, 247, 255};
  static constexpr Color DEEP_PURPLE{61, 20, 128, 255};
  static constexpr Color PINK{255, 79, 129, 255};
  static constexpr Color GREEN{46, 204, 113, 255};
  static constexpr Color DARK_GREEN{30, 142, 78, 255};
  static constexpr Color ORANGE{255, 153, 0, 255};
  static constexpr Color DARK_ORANGE{214, 106, 0, 255};
  static constexpr Color SKY{62, 198, 255, 255};
  static constexpr Color DARK_SKY{23, 132, 201, 255};
  static constexpr Color GOLD{255, 206, 38, 255};
  static constexpr Color SHADOW{0, 0, 0, 70};
  static constexpr Color DIM{20, 8, 48, 190};

  static GameObject& object(Scene& scene, GameObject* parent, const std::string& name, Rect rect);
  static GameObject& panel(Scene& scene, GameObject& parent, const std::string& name, Rect rect, Color color,
                           float radius);
  static Text& label(Scene& scene, GameObject& parent, const std::string& name, Rect rect, const std::string& text,
                     float size, Color color);
  // A label with a dark rim, for text over the card or the foil.
  static Text& outlinedLabel(Scene& scene, GameObject& parent, const std::string& name, Rect rect,
                             const std::string& text, float size, Color color);
  // A rounded button with a darker lip under it and a label child named "Label".
  static Button& button(Scene& scene, GameObject& parent, const std::string& name, Rect rect, Color color,
                        Color lip, const std::string& text, float textSize);
  // A bar that shows a value only; the text child, named "Text", sits on the bar's middle, so the
  // bar and its number stay centred together (and inside the screen) when the bar pops.
  static Slider& pointsBar(Scene& scene, GameObject& parent, const std::string& name, Rect rect);

  // The card of both round scenes: the 550 x 600 picture shown 1.2 times, centred under the
  // category pill, so the round fills the portrait screen.
  static constexpr float CARD_SCALE = 1.2f;
  static constexpr float CARD_CENTRE_Y = 770.0f;
  // The category's pill above the card; gives its label.
  static Text& categoryPill(Scene& scene, GameObject& canvas);
  // The white frame and shadow around the card.
  static void cardFrame(Scene& scene, GameObject& canvas);
  // An object of the card's size and place, for one layer of the card (picture, cover).
  static GameObject& cardLayer(Scene& scene, GameObject& canvas, const std::string& name);

  // The full-screen backdrop: a vivid gradient with soft confetti.
  static void backdrop(Scene& scene, GameObject& canvas);
  // The leave-game dialog (hidden), on its own layer above the loading screen so the back key
  // can still leave a round whose picture does not come: "Leave" goes back to the main menu,
  // "Stay" closes it.
  static GameObject& leaveGameDialog(Scene& scene, GameObject* loadingScreen);
  static constexpr int DIALOG_SORTING_ORDER = 200;
};

}  // namespace peelora
