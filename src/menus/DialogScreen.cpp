#include "menus/DialogScreen.hpp"

#include "engine/Dispatcher.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Time.hpp"

namespace peelora {

void DialogScreen::setCurrentDateTimeFromServer(int64_t currentTimestamp) {
  countdown.setCurrentDateTimeFromServer(currentTimestamp);
}

void DialogScreen::setlastDailyChallangeStart(int64_t lastDailyChallangeTimestamp) {
  countdown.setlastDailyChallangeStart(lastDailyChallangeTimestamp);
}

void DialogScreen::updateCountdown() {
  const std::string line = countdown.tick();
  if (additionalInfo) additionalInfo->text = line;
}

void DialogScreen::okButtonAction() { gameObject().setActive(false); }

// Runs once per scene, the first time the dialog is shown; the ticking then goes on while the
// dialog is hidden, and a later showing only resets the two times.
void DialogScreen::start() {
  if (buttonOk) buttonOk->onClick.addListener([this] { okButtonAction(); });
  Ref<DialogScreen> self(this);
  Dispatcher::instance().enqueue([self] {
    if (self) self->invokeRepeating([raw = self.get()] { raw->updateCountdown(); }, 1.0f, 1.0f);
  });
}

void DialogScreen::onEnable() { shownInFrame = Time::frameCount(); }

void DialogScreen::update(float) {
  if (Input::backKeyDown() && Time::frameCount() != shownInFrame) gameObject().setActive(false);
}

}  // namespace peelora
