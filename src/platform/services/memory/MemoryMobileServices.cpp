/*
 * Records what callers ask for and answers from fields the test sets. An interstitial finishes
 * inside the show call or later through finishInterstitial(), while the region answer waits in the
 * Dispatcher's queue.
 */
#include "platform/services/memory/MemoryMobileServices.hpp"

#include "engine/Dispatcher.hpp"

namespace peelora {

MemoryMobileServices::MemoryMobileServices() : dialog_(ConsentDialog::gameDefault()) {}

void MemoryMobileServices::initialize() {
  ++initializeCalls_;
  initialized_ = true;
}

void MemoryMobileServices::showInterstitialAd() {
  ++interstitialsShown_;
  if (!holdInterstitials_) {
    finishInterstitial();
  }
}

void MemoryMobileServices::finishInterstitial() {
  // Does not check that an ad was shown or held, so each call raises one completion.
  interstitialAdCompleted().raise(GAME_AD_NETWORK, DEFAULT_AD_LOCATION);
}

void MemoryMobileServices::checkEEARegion(std::function<void(int)> callback) {
  ++eeaChecks_;
  // Fixed at call time, so a later setEEARegion() does not alter a queued answer; the lambda needs
  // no access to this object.
  const int answer = eeaAnswer_;
  Dispatcher::instance().enqueue([callback = std::move(callback), answer] {
    if (callback) {
      callback(answer);
    }
  });
}

void MemoryMobileServices::shareURL(const std::string& url, const std::string& subject) {
  shares_.push_back(Share{url, "", "", subject});
}

void MemoryMobileServices::shareImage(const std::string& imagePath, const std::string& message,
                                      const std::string& subject) {
  shares_.push_back(Share{"", imagePath, message, subject});
}

std::string MemoryMobileServices::saveScreenshot(const std::string& name) {
  screenshots_.push_back(name);
  // Only builds a path; no file is written there.
  return "/tmp/peelora-test-screenshots/" + name + ".png";
}

}  // namespace peelora
