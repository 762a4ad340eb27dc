#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/MobileServices.hpp"
#include "platform/services/desktop/HouseInterstitial.hpp"

namespace peelora {

// MobileServices on a desktop. Interstitials are the house interstitial; the EEA check answers
// from the override setting, else from the system locale's country; sharing copies the text to the
// clipboard (PlatformHooks), saves a shared image to the player's pictures folder and shows a
// notice; screenshots go to "<data folder>/screenshots/<name>.png"; a store review is a notice, at
// most once in REVIEW_INTERVAL_DAYS.
class DesktopMobileServices : public MobileServices {
 public:
  static constexpr int REVIEW_INTERVAL_DAYS = 90;
  // Notices after a share, which the browser's sharing shows too.
  static constexpr const char* LINK_COPIED = "Link copied to the clipboard";
  static constexpr const char* MESSAGE_COPIED = "; the message is on the clipboard";
  static constexpr const char* PICTURE_NOT_SAVED = "The picture could not be saved; the message is on the clipboard";

  struct Options {
    std::string dataDir;
    std::string picturesDir;   // where shared pictures are saved
    std::string houseAdImage;  // "" = no interstitial configured
    std::optional<int> eeaOverride;
    std::string locale;        // "" = the system's
  };

  explicit DesktopMobileServices(Options options);

  bool isInitialized() const override { return initialized_; }
  void initialize() override;
  bool isInterstitialAdReady() override;
  void showInterstitialAd() override;
  void checkEEARegion(std::function<void(int)> callback) override;
  ConsentDialog& defaultConsentDialog() override { return dialog_; }
  void grantAdsConsent() override;
  void revokeAdsConsent() override;
  ConsentStatus adsConsentStatus(const std::string& adNetwork) const override;
  void grantGlobalConsent() override { globalConsent_ = ConsentStatus::Granted; }
  void revokeGlobalConsent() override { globalConsent_ = ConsentStatus::Revoked; }
  ConsentStatus globalConsentStatus() const override { return globalConsent_; }
  void shareURL(const std::string& url, const std::string& subject) override;
  void shareImage(const std::string& imagePath, const std::string& message, const std::string& subject) override;
  std::string saveScreenshot(const std::string& name) override;
  bool canRequestStoreReview() override;
  void requestStoreReview() override;

  // For the window side, which draws it while it shows.
  const std::shared_ptr<HouseInterstitial>& houseInterstitial() const { return interstitial_; }
  // $XDG_PICTURES_DIR, else the user-dirs.dirs entry, else ~/Pictures; with "/Peelora" appended.
  static std::string defaultPicturesDir();

 private:
  int64_t nowSeconds() const;

  Options options_;
  ConsentDialog dialog_;
  bool initialized_ = false;
  std::shared_ptr<HouseInterstitial> interstitial_;
  std::map<std::string, ConsentStatus> adsConsent_;
  ConsentStatus globalConsent_ = ConsentStatus::Unknown;
};

}  // namespace peelora
