#pragma once

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"

namespace peelora {

// A note in place of the rows while a filled list has none (nobody has points this week yet), so
// the empty list reads as a state of the game rather than as something that failed to load. It is
// hidden while the loading screen is up.
class EmptyListNote : public Component {
 public:
  Ref<GameObject> list;
  Ref<GameObject> loadingScreen;
  Ref<GameObject> note;

  void update(float dt) override;
};

}  // namespace peelora
