#pragma once

#include "engine/Component.hpp"
#include "engine/Template.hpp"

namespace peelora {

// The info panel: what the game is, its version and the credits the artwork's licences ask for,
// in a list that scrolls. Built from a template; its close button calls hide().
class InfoScreen : public Component {
 public:
  static constexpr const char* NAME = "InfoPanel";

  void hide();

  // The recipe of the panel, registered among the resources by the menus.
  static Template panelTemplate();
};

}  // namespace peelora
