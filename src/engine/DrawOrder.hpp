#pragma once

#include <vector>

#include "engine/Vec.hpp"

namespace peelora {

class Component;
class Scene;

// The order in which the visible components of some scenes are drawn: objects outside any canvas
// first, then each canvas layer by its sorting order, tree order within (later siblings on top).
// Hidden means: an inactive object, a disabled component, or anything under a disabled canvas.
class DrawOrder {
 public:
  static std::vector<Component*> of(const std::vector<const Scene*>& scenes);
  // The topmost visible raycast target under the point, or nullptr.
  static Component* hit(const std::vector<const Scene*>& scenes, Vec2 point);
  // From a hit target up through its parents, the first active component that handles pointers.
  static Component* pointerHandlerFor(Component* target);
};

}  // namespace peelora
