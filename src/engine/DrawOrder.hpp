#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Rect.hpp"
#include "engine/Vec.hpp"

namespace peelora {

class Component;
class GameObject;
class Renderer;
class Scene;

// The order in which the visible components of some scenes are drawn: objects outside any canvas
// first, then each canvas layer by its sorting order, tree order within (later siblings on top).
// Hidden means: an inactive object, a disabled component, or anything under a disabled canvas.
// Pointer hits use the same order, topmost first, and respect clipping parents (scroll lists).
// Children of a clipping object that lie wholly outside its rect are left out with their subtree.
// The children of an object that draws them as groups are each bracketed by a group's begin and
// end.
class DrawOrder {
 public:
  enum class Call : uint8_t {
    Draw,
    AfterChildren,  // the drawAfterChildren call of a component drawn earlier
    BeginGroup,     // `group` and everything under it form one group, until its EndGroup
    EndGroup,
  };
  struct Item {
    Component* component;
    Call call;
    std::optional<Rect> clip;     // the clip of its clipping ancestors, if any
    const GameObject* group = nullptr;
  };

  static std::vector<Item> items(const std::vector<const Scene*>& scenes);
  // Visible components, in drawing order.
  static std::vector<Component*> of(const std::vector<const Scene*>& scenes);
  // Draws everything: components, their after-children calls, then the overlays.
  static void drawAll(const std::vector<const Scene*>& scenes, Renderer& renderer);
  // The topmost visible raycast target under the point, or nullptr.
  static Component* hit(const std::vector<const Scene*>& scenes, Vec2 point);
  // From a hit target up through its parents, the first active component that handles pointers.
  static Component* pointerHandlerFor(Component* target);
};

}  // namespace peelora
