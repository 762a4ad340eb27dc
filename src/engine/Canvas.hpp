#pragma once

#include "engine/Component.hpp"

namespace peelora {

// Root of a layer of widgets. Layers draw over the objects outside any canvas, in ascending
// sortingOrder (equal orders: active scene first, then kept objects). A disabled canvas hides
// everything under it, and nothing under it takes pointer input.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
};

}  // namespace peelora
