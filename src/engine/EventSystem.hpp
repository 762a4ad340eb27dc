#pragma once

#include <vector>

namespace peelora {

class Component;
class Scene;

// Routes the pointer to widgets once a frame: a press goes to the pointer handler above the
// topmost raycast target under the pointer (so an overlay in front eats it), drags and the
// release go to the pressed handler, and a click is a release over the handler that was pressed.
// Also holds the keyboard focus (an input field). Main thread only.
class EventSystem {
 public:
  static void process(const std::vector<const Scene*>& scenes);

  static Component* pressed();
  static Component* focused();
  static void setFocus(Component* component);
  // While set (an open drop-down list), every press goes to it, wherever it lands.
  static void setModal(Component* component);
  static Component* modal();

  static void reset();
};

}  // namespace peelora
