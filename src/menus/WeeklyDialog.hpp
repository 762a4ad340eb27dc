#pragma once

#include <cstdint>
#include <string>

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Ref.hpp"
#include "engine/Text.hpp"

namespace peelora {

// The main menu's dialog with the player's place in the last weekly challenge; OK or the back
// key closes it.
class WeeklyDialog : public Component {
 public:
  Ref<Text> mainInfo;
  Ref<Text> additionalInfo;
  Ref<Button> buttonOk;

  void setMainInfo(const std::string& text);
  void setAdditionalInfo(const std::string& text);
  void okButtonAction();

  void start() override;
  void onEnable() override;
  void update(float dt) override;

 private:
  // The back key that opened the dialog must not close it again in the same frame.
  uint64_t shownInFrame = 0;
};

}  // namespace peelora
