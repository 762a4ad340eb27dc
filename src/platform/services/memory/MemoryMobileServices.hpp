/*
 * Stands in for the mobile services with plain fields: setters prepare the answers, the overridden
 * methods read them or record the call, and the accessors let a test inspect the result. The
 * fields have no lock or atomics, so calls from several threads need outside ordering.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/services/MobileServices.hpp"

namespace peelora {

// Test double of MobileServices. The EEA answer and the interstitial readiness are set by the test;
// checkEEARegion() delivers through the Dispatcher (drain it); showInterstitialAd() raises the
// completed event at once unless holdInterstitials(true), then finishInterstitial() raises it.
// Shares, screenshots and review requests are recorded.
class MemoryMobileServices : public MobileServices {
 public:
  // One recorded share of either kind; the fields that the kind does not use stay empty, so a link
  // share has no imagePath or message.
  struct Share {
    std::string url;        // shareURL
    std::string imagePath;  // shareImage
    std::string message;
    std::string subject;
  };

  MemoryMobileServices();

  bool isInitialized() const override { return initialized_; }
  void initialize() override;
  // Independent of showInterstitialAd(), which neither checks this flag nor clears it.
  bool isInterstitialAdReady() override { return interstitialReady_; }
  void showInterstitialAd() override;
  void checkEEARegion(std::function<void(int)> callback) override;
  ConsentDialog& defaultConsentDialog() override { return dialog_; }
  void grantAdsConsent() override { adsConsent_ = ConsentStatus::Granted; }
  void revokeAdsConsent() override { adsConsent_ = ConsentStatus::Revoked; }
  // The argument is ignored: one ads consent answers for whatever name is passed.
  ConsentStatus adsConsentStatus(const std::string&) const override { return adsConsent_; }
  void grantGlobalConsent() override { globalConsent_ = ConsentStatus::Granted; }
  void revokeGlobalConsent() override { globalConsent_ = ConsentStatus::Revoked; }
  ConsentStatus globalConsentStatus() const override { return globalConsent_; }
  void shareURL(const std::string& url, const std::string& subject) override;
  void shareImage(const std::string& imagePath, const std::string& message, const std::string& subject) override;
  std::string saveScreenshot(const std::string& name) override;
  bool canRequestStoreReview() override { return canReview_; }
  // Counts the request whatever canRequestStoreReview() says, so a test can notice a caller that
  // skipped that check.
  void requestStoreReview() override { ++reviewRequests_; }

  void setEEARegion(int answer) { eeaAnswer_ = answer; }
  void setInterstitialReady(bool ready) { interstitialReady_ = ready; }
  // Affects later shows only; turning it off does not finish an ad already held, which still needs
  // finishInterstitial().
  void holdInterstitials(bool hold) { holdInterstitials_ = hold; }
  void finishInterstitial();
  void setCanRequestStoreReview(bool can) { canReview_ = can; }

  int initializeCalls() const { return initializeCalls_; }
  int interstitialsShown() const { return interstitialsShown_; }
  int eeaChecks() const { return eeaChecks_; }
  int reviewRequests() const { return reviewRequests_; }
  // A reference to the live list, in call order: a later share can reallocate it and invalidate
  // references to its elements.
  const std::vector<Share>& shares() const { return shares_; }
  const std::vector<std::string>& screenshots() const { return screenshots_; }

 private:
  ConsentDialog dialog_;
  bool initialized_ = false;
  bool interstitialReady_ = false;
  bool holdInterstitials_ = false;
  bool canReview_ = false;
  int eeaAnswer_ = 2;
  int initializeCalls_ = 0;
  int interstitialsShown_ = 0;
  int eeaChecks_ = 0;
  int reviewRequests_ = 0;
  // Ads and global consent are separate; granting or revoking one leaves the other as it was, and
  // both start as Unknown.
  ConsentStatus adsConsent_ = ConsentStatus::Unknown;
  ConsentStatus globalConsent_ = ConsentStatus::Unknown;
  std::vector<Share> shares_;
  std::vector<std::string> screenshots_;
};

}  // namespace peelora
