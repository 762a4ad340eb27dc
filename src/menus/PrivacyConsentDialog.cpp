/*
 * Connects the consent dialog with the stored consent record. Both show methods obtain the dialog
 * through dialogWithHandler, which attaches the completion handler when needed. On completion the
 * toggles become a record, which is saved and applied before the latest accept callback runs. The
 * handler flag and the callback are static and so shared by all users of the class.
 */
#include "menus/PrivacyConsentDialog.hpp"

#include "menus/PrivacyConsent.hpp"
#include "platform/services/MobileServices.hpp"

namespace peelora {

namespace {
constexpr int GRANTED = static_cast<int>(ConsentStatus::Granted);
constexpr int REVOKED = static_cast<int>(ConsentStatus::Revoked);

// An id missing from the results counts as off, so consent needs an explicit true.
bool resultOn(const ConsentDialog::Results& results, const char* id) {
  auto found = results.find(id);
  return found != results.end() && found->second;
}
}  // namespace

// The flag stops a second registration, which would make one completion save and call back twice.
ConsentDialog& PrivacyConsentDialog::dialogWithHandler() {
  ConsentDialog& dialog = MobileServices::instance().defaultConsentDialog();
  if (!handlerAdded) {
    dialog.completed().add(&PrivacyConsentDialog::consentDialogCompleted);
    handlerAdded = true;
  }
  return dialog;
}

// Does not detach the handler from the dialog that already has it, so it belongs together with a
// change of services.
void PrivacyConsentDialog::reset() {
  handlerAdded = false;
  onAccept = nullptr;
}

void PrivacyConsentDialog::show(OnAccept acceptCallback) {
  ConsentDialog& dialog = dialogWithHandler();
  onAccept = std::move(acceptCallback);
  // Toggles are preset before the dialog opens; with no readable decision they are left as they
  // are.
  if (const auto stored = PrivacyConsent::loadDefaultAndApply()) updateDialog(dialog, *stored);
  dialog.show(false);
}

void PrivacyConsentDialog::showDismissible(OnAccept acceptCallback) {
  ConsentDialog& dialog = dialogWithHandler();
  dialog.show(false);
  onAccept = std::move(acceptCallback);
}

void PrivacyConsentDialog::updateDialog(ConsentDialog& dialog, const PrivacyConsent& privacyConsent) {
  dialogWithHandler();
  dialog.setToggleOn(TOGGLE_ADVERTISING, isToggleOn(privacyConsent.advertisingConsent));
  dialog.setToggleOn(TOGGLE_ANALYTICS, isToggleOn(privacyConsent.analyticsConsent));
}

void PrivacyConsentDialog::consentDialogCompleted(ConsentDialog&, const ConsentDialog::Results& results) {
  PrivacyConsent record;
  // A completed dialog yields granted or revoked, never 0. With only TG_AD on, advertising is
  // granted and analytics revoked.
  record.advertisingConsent = resultOn(results, TOGGLE_ADVERTISING) ? GRANTED : REVOKED;
  record.analyticsConsent = resultOn(results, TOGGLE_ANALYTICS) ? GRANTED : REVOKED;
  PrivacyConsent::saveInPrefsAndApply(record);
  if (onAccept) {
    // A copy: the callback may open the dialog again and replace onAccept.
    const OnAccept accept = onAccept;
    accept();
  }
}

bool PrivacyConsentDialog::isToggleOn(int consentStatus) { return consentStatus == GRANTED; }

}  // namespace peelora
