#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "core/RecordField.hpp"

namespace peelora {

// The player's decision on advertising and analytics, kept in the key-value store as compact JSON
// ({"advertisingConsent":1,"analyticsConsent":2}) and passed to the mobile services' consent
// switches. Statuses: 0 no decision, 1 granted, 2 revoked. Main thread.
struct PrivacyConsent {
  static constexpr const char* storageKey = "Peelora_PrivacyConsent";

  int32_t advertisingConsent = 0;
  int32_t analyticsConsent = 0;

  static constexpr auto fields() {
    return std::tuple{
        RecordField<PrivacyConsent, int32_t>{"advertisingConsent", &PrivacyConsent::advertisingConsent},
        RecordField<PrivacyConsent, int32_t>{"analyticsConsent", &PrivacyConsent::analyticsConsent}};
  }

  std::string ToString() const;

  static void saveInPrefsAndApply(const PrivacyConsent& privacyConsent);
  // Anything but granted revokes the switch.
  static void apply(const PrivacyConsent& privacyConsent);
  // The stored decision, applied; nullopt (nothing applied) when none is stored, the stored text
  // is empty, or it cannot be read (logged; the player is then asked again).
  static std::optional<PrivacyConsent> loadDefaultAndApply();
};

}  // namespace peelora
