#pragma once

#include <cstdint>

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"

namespace peelora {

// The leave-game confirmation of the game scenes: back to the main menu, or stay. The game goes
// on underneath while it is shown.
class DialogScreenBackButton : public Component {
 public:
  Ref<GameObject> dialogObject;
  Ref<GameObject> loadingScreen;
  Ref<Button> buttonExit;
  Ref<Button> buttonCancel;

  void start() override;
  void onEnable() override;
  void update(float dt) override;
  void exitButtonAction();
  void cancelButtonAction();

 private:
  // The back key that opened the dialog must not close it again in the same frame.
  uint64_t shownInFrame = 0;
};

}  // namespace peelora
