#pragma once

namespace peelora {

class GameObject;
class Scene;
class Text;

// The strip at the top of both round scenes: which round of how many, and the game's points.
class RoundHeader {
 public:
  // Returns the points label, which a TotalPoints component on it fills when the scene starts.
  static Text& build(Scene& scene, GameObject& canvas);
};

}  // namespace peelora
