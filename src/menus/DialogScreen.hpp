#pragma once

#include <cstdint>

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Ref.hpp"
#include "engine/Text.hpp"
#include "menus/DailyChallengeCountdown.hpp"

namespace peelora {

// The dialog shown when the day's challenge was played already: counts down, second by second,
// to the next one on the backend's clock (advanced by the ticks alone; no device clock is read).
class DialogScreen : public Component {
 public:
  Ref<Text> mainInfo;
  Ref<Text> additionalInfo;
  Ref<Button> buttonOk;

  void setCurrentDateTimeFromServer(int64_t currentTimestamp);
  void setlastDailyChallangeStart(int64_t lastDailyChallangeTimestamp);
  void updateCountdown();
  void okButtonAction();

  void start() override;
  void onEnable() override;
  void update(float dt) override;

 private:
  // The back key that opened the dialog must not close it again in the same frame.
  uint64_t shownInFrame = 0;
  DailyChallengeCountdown countdown;
};

}  // namespace peelora
