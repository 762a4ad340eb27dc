/*
 * Turns a consent record into JSON in the key-value store and back, and drives the two consent
 * switches from it. Saving and loading both end in apply, so the switches follow the record just
 * written or read.
 */
#include "menus/PrivacyConsent.hpp"

#include <exception>

#include "core/RecordSerializer.hpp"
#include "engine/Log.hpp"
#include "platform/services/KeyValueStore.hpp"
#include "platform/services/MobileServices.hpp"

namespace peelora {

namespace {
constexpr int32_t GRANTED = static_cast<int32_t>(ConsentStatus::Granted);
}

std::string PrivacyConsent::ToString() const { return RecordSerializer::toJson(*this); }

void PrivacyConsent::saveInPrefsAndApply(const PrivacyConsent& privacyConsent) {
  KeyValueStore::instance().setString(storageKey, privacyConsent.ToString());
  apply(privacyConsent);
}

// Each field sets its own switch: advertising 1 with analytics 2 grants ads consent and revokes
// global consent. Status 0 revokes too, so an undecided player counts as not having agreed.
void PrivacyConsent::apply(const PrivacyConsent& privacyConsent) {
  MobileServices& services = MobileServices::instance();
  if (privacyConsent.advertisingConsent == GRANTED) {
    services.grantAdsConsent();
  } else {
    services.revokeAdsConsent();
  }
  if (privacyConsent.analyticsConsent == GRANTED) {
    services.grantGlobalConsent();
  } else {
    services.revokeGlobalConsent();
  }
}

std::optional<PrivacyConsent> PrivacyConsent::loadDefaultAndApply() {
  const std::string stored = KeyValueStore::instance().getString(storageKey, "");
  if (stored.empty()) return std::nullopt;
  PrivacyConsent consent;
  // Only the reading is guarded. A failure returns before apply, so a half-read record never
  // reaches the switches.
  try {
    consent = RecordSerializer::fromJson<PrivacyConsent>(stored);
  } catch (const std::exception& e) {
    Log::error(std::string("Stored privacy consent cannot be read, asking again: ") + e.what());
    return std::nullopt;
  }
  apply(consent);
  return consent;
}

}  // namespace peelora
