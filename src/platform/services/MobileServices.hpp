#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/ConsentDialog.hpp"
#include "platform/services/ServiceEvent.hpp"

namespace peelora {

// The three-valued consent status, held as a 32-bit integer.
enum class ConsentStatus : int32_t { Unknown = 0, Granted = 1, Revoked = 2 };

// The mobile services package: initialisation, interstitial advertisements, the EEA-region check,
// the consent dialog and switches, sharing, screenshots and store reviews. Main thread only; the
// events and callbacks it raises run on the main thread.
class MobileServices {
 public:
  // The ad network the game's interstitials come from (the desktop house ads).
  static constexpr const char* GAME_AD_NETWORK = "house";
  static constexpr const char* DEFAULT_AD_LOCATION = "Default";

  virtual ~MobileServices() = default;

  virtual bool isInitialized() const = 0;
  virtual void initialize() = 0;

  virtual bool isInterstitialAdReady() = 0;
  // Shows an interstitial at the default placement; interstitialAdCompleted is raised when it closes.
  virtual void showInterstitialAd() = 0;
  // Raised with the ad network and the placement.
  ServiceEvent<const std::string&, const std::string&>& interstitialAdCompleted() { return interstitialCompleted_; }

  // Delivers 0 (undetermined), 1 (in the EEA) or 2 (not in the EEA) to the callback, later, on the
  // main thread (through the Dispatcher).
  virtual void checkEEARegion(std::function<void(int)> callback) = 0;

  virtual ConsentDialog& defaultConsentDialog() = 0;
  // Ads consent for every ad network at once; read per network.
  virtual void grantAdsConsent() = 0;
  virtual void revokeAdsConsent() = 0;
  virtual ConsentStatus adsConsentStatus(const std::string& adNetwork) const = 0;
  virtual void grantGlobalConsent() = 0;
  virtual void revokeGlobalConsent() = 0;
  virtual ConsentStatus globalConsentStatus() const = 0;

  virtual void shareURL(const std::string& url, const std::string& subject) = 0;
  virtual void shareImage(const std::string& imagePath, const std::string& message, const std::string& subject) = 0;
  // Saves the frame drawn last under the name; returns the file's path, or "" when it failed.
  virtual std::string saveScreenshot(const std::string& name) = 0;

  virtual bool canRequestStoreReview() = 0;
  virtual void requestStoreReview() = 0;

  static MobileServices& instance();
  static void setInstance(std::shared_ptr<MobileServices> services);

 private:
  ServiceEvent<const std::string&, const std::string&> interstitialCompleted_;
};

}  // namespace peelora
