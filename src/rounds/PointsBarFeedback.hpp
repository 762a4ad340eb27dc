#pragma once

#include <string>

#include "engine/Component.hpp"

namespace peelora {

// Makes the cost of scratching felt on the points bar of its object: the fill warms from gold to
// red as the bar empties, and the points text gives a little hop whenever it changes.
class PointsBarFeedback : public Component {
 public:
  void update(float dt) override;

 private:
  std::string shownText;
  bool seen = false;
};

}  // namespace peelora
