#pragma once

#include "engine/Component.hpp"
#include "engine/Ref.hpp"
#include "engine/Button.hpp"
#include "engine/Slider.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Text.hpp"
#include "engine/UiImage.hpp"

namespace peelora {

// Shows the game's total points when its scene starts; it does not follow later changes.
class TotalPoints : public Component {
 public:
  Ref<Text> amountOfPoints;

  void start() override;
};

}  // namespace peelora
