#pragma once

namespace peelora {

class Scene;

// The first scene until the start-up scene exists: the game's title over a scratch card and a
// big Play button, in the game's colours.
class StandInScene {
 public:
  static constexpr const char* NAME = "StandIn";
  static void build(Scene& scene);
};

}  // namespace peelora
