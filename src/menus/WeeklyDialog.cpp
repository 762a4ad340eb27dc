/*
 * Fills the dialog's two labels and closes it by deactivating its own object. Labels and button
 * are optional: an unset one is skipped.
 */
#include "menus/WeeklyDialog.hpp"

#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Time.hpp"

namespace peelora {

void WeeklyDialog::setMainInfo(const std::string& text) {
  if (mainInfo) mainInfo->text = text;
}

void WeeklyDialog::setAdditionalInfo(const std::string& text) {
  if (additionalInfo) additionalInfo->text = text;
}

void WeeklyDialog::okButtonAction() { gameObject().setActive(false); }

void WeeklyDialog::start() {
  if (buttonOk) buttonOk->onClick.addListener([this] { okButtonAction(); });
}

// Noted on each showing, not once in start, because the dialog can be hidden and enabled again;
// update compares against it.
void WeeklyDialog::onEnable() { shownInFrame = Time::frameCount(); }

void WeeklyDialog::update(float) {
  if (Input::backKeyDown() && Time::frameCount() != shownInFrame) gameObject().setActive(false);
}

}  // namespace peelora
