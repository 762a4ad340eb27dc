/*
 * Holds the consent dialog's state without drawing it. Toggles are changed by id while the menus
 * show the dialog, and complete() turns them into a map of answers for the listeners. dismiss()
 * closes it with no answers raised, so listeners hear only of a completed dialog.
 */
#include "platform/services/ConsentDialog.hpp"

namespace peelora {

ConsentDialog::ConsentDialog(std::string title, std::string body, std::string acceptLabel,
                             std::vector<ConsentToggle> toggles)
    : title_(std::move(title)), body_(std::move(body)), acceptLabel_(std::move(acceptLabel)),
      toggles_(std::move(toggles)) {}

ConsentDialog ConsentDialog::gameDefault() {
  return ConsentDialog(
      "Your privacy",
      "Peelora can use data about how you play to show advertising that suits you and to learn "
      "how the game is played. Choose what you allow; you can change it later in the options.",
      "Save",
      {ConsentToggle{"TG_AD", "Advertising", "Use my data to choose the advertisements I see.", false},
       ConsentToggle{"TG_AN", "Analytics", "Send anonymous statistics about how I play.", false}});
}

// The pointer leads into the dialog's own toggles, so it must not outlive the dialog. With a
// repeated id the first toggle is found.
ConsentToggle* ConsentDialog::findToggleById(const std::string& id) {
  for (ConsentToggle& toggle : toggles_) {
    if (toggle.id == id) {
      return &toggle;
    }
  }
  return nullptr;
}

bool ConsentDialog::setToggleOn(const std::string& id, bool on) {
  ConsentToggle* toggle = findToggleById(id);
  if (!toggle) {
    return false;
  }
  toggle->isOn = on;
  return true;
}

void ConsentDialog::show(bool dismissible) {
  dismissible_ = dismissible;
  showing_ = true;
}

bool ConsentDialog::dismiss() {
  if (!showing_ || !dismissible_) {
    return false;
  }
  showing_ = false;
  return true;
}

void ConsentDialog::complete() {
  if (!showing_) {
    return;
  }
  // Hidden before the event is raised, so a handler sees the dialog closed and may show it again;
  // a second complete() raises nothing.
  showing_ = false;
  const Results values = results();
  completed_.raise(*this, values);
}

ConsentDialog::Results ConsentDialog::results() const {
  Results values;
  for (const ConsentToggle& toggle : toggles_) {
    values[toggle.id] = toggle.isOn;
  }
  return values;
}

}  // namespace peelora
