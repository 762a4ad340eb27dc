#pragma once

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"

namespace peelora {

// What the menu scenes share of their look, on top of the rounds' building blocks: the title
// lettering and the white card that holds a form or a dialog.
class MenuLook {
 public:
  // "Peelora" with its shadow and the subtitle, centred on the given top edge.
  static void title(Scene& scene, GameObject& canvas, float top);
  // A white rounded card with a soft shadow; rect from the canvas's top-left corner.
  static GameObject& card(Scene& scene, GameObject& parent, const std::string& name, float x, float y, float width,
                          float height);
  // What every menu scene lays over its content: the (hidden) loading screen, which it returns,
  // the consent dialog, the error screen and the sound source.
  static GameObject& overlays(Scene& scene);
};

}  // namespace peelora
