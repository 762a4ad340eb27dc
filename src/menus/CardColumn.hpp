#pragma once

#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"

namespace peelora {

// Stacks the items of a dialog's card from its top, each at its own height and gap, and fits the
// card (and its shadow) round the items that are shown, centred where it is. An item that is
// hidden (the options' privacy button outside the EEA) therefore leaves no hole: the items below
// it close up and the card gets shorter.
class CardColumn : public Component {
 public:
  struct Item {
    Ref<GameObject> object;
    float gapAbove = 0.0f;
  };

  Ref<GameObject> card;
  Ref<GameObject> shadow;
  std::vector<Item> items;
  float paddingTop = 40.0f;
  float paddingBottom = 50.0f;
  // How far the shadow sits below the card.
  float shadowDrop = 14.0f;

  // Places the items and sizes the card now (the column does it whenever an item is shown or hidden).
  void layout();

  void start() override { layout(); }
  void update(float dt) override;

 private:
  std::vector<bool> shown_;
};

}  // namespace peelora
