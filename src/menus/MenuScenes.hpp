#pragma once

namespace peelora {

// Registers the menus' scenes by name (the start-up scene "CreateUser" and "MainMenu") and the
// info panel's template among the resources.
class MenuScenes {
 public:
  static void registerScenes();
};

}  // namespace peelora
