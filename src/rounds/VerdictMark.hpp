#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"

namespace peelora {

// A round white badge with a tick or a cross, drawn as strokes rather than font glyphs so it looks
// the same with every font. Fills the object's rect (a square keeps it round).
class VerdictMark : public Component {
 public:
  bool correct = true;
  Color tickColor{30, 142, 78, 255};
  Color crossColor{200, 40, 40, 255};

  void draw(Renderer& renderer) const override;
};

}  // namespace peelora
