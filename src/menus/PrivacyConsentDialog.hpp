#pragma once

#include <functional>

#include "platform/services/ConsentDialog.hpp"

namespace peelora {

struct PrivacyConsent;

// Opens the mobile services' consent dialog and turns its completion into the stored decision.
// The completion handler is added once per run (the first use of any operation here), so each
// completion stores and applies exactly once and then runs the latest accept callback. Main thread.
class PrivacyConsentDialog {
 public:
  static constexpr const char* TOGGLE_ADVERTISING = "TG_AD";
  static constexpr const char* TOGGLE_ANALYTICS = "TG_AN";
  using OnAccept = std::function<void()>;

  // Preset from the stored decision (applied again first); cannot be dismissed. Options panel.
  static void show(OnAccept acceptCallback);
  // As configured, nothing preset; cannot be dismissed either, in spite of the name. Start-up.
  static void showDismissible(OnAccept acceptCallback);
  static void updateDialog(ConsentDialog& dialog, const PrivacyConsent& privacyConsent);
  static void consentDialogCompleted(ConsentDialog& dialog, const ConsentDialog::Results& results);
  static bool isToggleOn(int consentStatus);

  static bool handlersAlreadyAdded() { return handlerAdded; }
  // Back to a fresh run (tests install new services): no handler, no callback.
  static void reset();

 private:
  static ConsentDialog& dialogWithHandler();

  static inline bool handlerAdded = false;
  static inline OnAccept onAccept;
};

}  // namespace peelora
