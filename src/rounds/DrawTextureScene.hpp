#pragma once

namespace peelora {

class Scene;

// A scene that carries the freehand cover: something bright under a black cover that the
// pointer rubs away. No other scene loads it; it is there to try and test the cover.
class DrawTextureScene {
 public:
  static constexpr const char* NAME = "DrawTextureScene";
  static void build(Scene& scene);
};

}  // namespace peelora
