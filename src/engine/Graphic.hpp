#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"

namespace peelora {

// A widget that draws in its object's rect with a colour. A raycast target stops the pointer.
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  bool isRaycastTarget() const override { return raycastTarget; }
};

}  // namespace peelora
