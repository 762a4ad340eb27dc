/*
 * Two buttons and the back key drive the leave-game confirmation: exit passes loadingScreen to
 * SceneUtils::backToMenu, while cancel and the back key hide dialogObject.
 */
#include "menus/DialogScreenBackButton.hpp"

#include "core/SceneUtils.hpp"
#include "engine/Input.hpp"
#include "engine/Time.hpp"

namespace peelora {

void DialogScreenBackButton::start() {
  if (buttonExit) buttonExit->onClick.addListener([this] { exitButtonAction(); });
  if (buttonCancel) buttonCancel->onClick.addListener([this] { cancelButtonAction(); });
}

void DialogScreenBackButton::onEnable() { shownInFrame = Time::frameCount(); }

void DialogScreenBackButton::update(float) {
  // What closes is dialogObject, which need not be this component's own object; while it is unset
  // the key does nothing here.
  if (Input::backKeyDown() && Time::frameCount() != shownInFrame && dialogObject) dialogObject->setActive(false);
}

void DialogScreenBackButton::exitButtonAction() { SceneUtils::backToMenu(loadingScreen); }

void DialogScreenBackButton::cancelButtonAction() {
  if (dialogObject) dialogObject->setActive(false);
}

}  // namespace peelora
