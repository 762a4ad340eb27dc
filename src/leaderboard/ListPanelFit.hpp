#pragma once

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"

namespace peelora {

// Fits the list's panel to its rows while they are fewer than fill it, its top edge staying where
// it is, and shows a line under a list that short, so that a week with a few players looks meant
// rather than half empty. An empty list keeps the whole panel, which then holds its own note.
class ListPanelFit : public Component {
 public:
  // The panel, and the scrolling list inside it with this much room around it.
  Ref<GameObject> panel;
  Ref<GameObject> list;
  float margin = 10.0f;
  // Shown under a fitted panel with this much room between them, where the room below allows.
  Ref<GameObject> note;
  float noteGap = 40.0f;

  void update(float dt) override;

 private:
  // The panel's height as built: the most it gets.
  float fullHeight_ = -1.0f;
  float top_ = 0.0f;
};

}  // namespace peelora
