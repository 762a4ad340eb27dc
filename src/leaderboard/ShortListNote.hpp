#pragma once

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"

namespace peelora {

// A friendly line in the list's panel under a list too short to fill it (a week with a few
// players so far), in the middle of the room the rows leave, so that the panel reads as meant
// rather than half empty. Hidden while the list is empty (it has a note of its own) or long.
class ShortListNote : public Component {
 public:
  Ref<GameObject> panel;
  Ref<GameObject> list;
  // A child of the panel.
  Ref<GameObject> note;

  void update(float dt) override;
};

}  // namespace peelora
