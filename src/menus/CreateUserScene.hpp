#pragma once

#include "core/SceneNames.hpp"

namespace peelora {

class Scene;

// The start-up scene: the game's title and the user-name form (field, warning line, create
// button) under the loading screen, which is up from the first frame until the form is needed.
class CreateUserScene {
 public:
  static constexpr const char* NAME = SceneNames::START_UP;
  static void build(Scene& scene);
};

}  // namespace peelora
