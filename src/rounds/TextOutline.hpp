#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"

namespace peelora {

// A dark rim around the label on the same object, so light text stays readable over the silver
// card or a picture. Added to the object before its Text, so it is drawn first, under the text.
class TextOutline : public Component {
 public:
  Color color{40, 12, 72, 230};
  // Design pixels at the label's own scale.
  float width = 5.0f;

  void draw(Renderer& renderer) const override;
};

}  // namespace peelora
